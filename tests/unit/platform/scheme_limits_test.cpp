// Oversized request headers of the scheme are refused before anything reads them.
#include "platform/linux/scheme_limits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tessaro::platform {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Case {
  const char* what;
  // An empty list does not mean a request without headers: it tells the loop to generate a long
  // list of small ones.
  Headers headers;
  const char* refusal;  // null: within the bounds
};

// A header whose line ("Name: value\r\n") is exactly `bytes` long.
std::pair<std::string, std::string> line_of(const std::string& name, std::size_t bytes) {
  // The 4 stands for the colon, the space and the line end. For "X-Other" and 100 bytes the value
  // gets 100 - 7 - 4 = 89 characters. bytes must be at least the name's length plus 4, or the
  // unsigned subtraction wraps around.
  return {name, std::string(bytes - name.size() - 4, 'x')};
}

TEST(SchemeLimits, RefusesArgumentsAndHeaderSetsPastTheirBounds) {
  const std::string args(kMaxArgsHeaderBytes, '%');
  // Each half fits the bound and only their sum passes it: for a bound of 1000, 501 + 501 = 1002.
  // The rows that halve kMaxRequestHeaderBytes need it to be even, since two rounded halves of an
  // odd bound would fall short of it.
  const std::string half(kMaxArgsHeaderBytes / 2 + 1, 'a');
  const Case cases[] = {
      {"a call as the page sends it",
       {{"X-Tessaro-Args", "%7B%22path%22%3A%22%2Fhome%2Fana%2Fa.tessaro%22%7D"},
        {"X-Tessaro-Body", "contents"},
        {"Accept", "*/*"}},
       nullptr},
      {"arguments at their bound", {{"X-Tessaro-Args", args}}, nullptr},
      {"arguments a byte past it", {{"X-Tessaro-Args", args + "0"}}, kArgsTooLargeMessage},
      {"arguments past it in another letter case",
       {{"x-tessaro-args", args + "0"}},
       kArgsTooLargeMessage},
      {"arguments split over two headers",
       {{"X-Tessaro-Args", half}, {"X-Tessaro-Args", half}},
       kArgsTooLargeMessage},
      {"a header set at its bound",
       {line_of("X-Other", kMaxRequestHeaderBytes / 2),
        line_of("X-More", kMaxRequestHeaderBytes / 2)},
       nullptr},
      {"a header set a byte past it",
       {line_of("X-Other", kMaxRequestHeaderBytes / 2),
        line_of("X-More", kMaxRequestHeaderBytes / 2 + 1)},
       kHeadersTooLargeMessage},
      {"many small headers past it", {}, kHeadersTooLargeMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    Headers lines = c.headers;
    if (lines.empty()) {
      // Each line takes at least 4 + 40 + 4 = 48 bytes, so the set comes to over 2.4 million bytes
      // although no single header is large.
      for (int i = 0; i < 50000; ++i)
        lines.emplace_back("X-N" + std::to_string(i), std::string(40, 'v'));
    }
    for (const auto& [name, value] : lines) {
      // Appending keeps a second header of the same name beside the first, which the row with
      // split arguments depends on.
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    const auto refusal = oversized_headers(headers);
    if (c.refusal == nullptr) {
      // The message is read only when the expectation fails, which is when a refusal exists.
      EXPECT_FALSE(refusal) << refusal->message;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->status, 431);
      EXPECT_STREQ(refusal->message, c.refusal);
    }
    soup_message_headers_unref(headers);
  }
  // A null header set counts as within the bounds.
  EXPECT_FALSE(oversized_headers(nullptr));
}

}  // namespace
}  // namespace tessaro::platform
