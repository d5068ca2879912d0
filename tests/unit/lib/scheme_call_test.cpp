#include "lib/scheme_call.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace tessaro {
namespace {

CommandTable table() {
  CommandTable t;
  t.push_back({"write_text_file",
               {{"path", ArgType::string}, {"contents", ArgType::string}},
               "null",
               CommandKind::sync,
               [](const CallArgs& a) -> Result<Json> {
                 // The limit is there to be tripped: {"a":1} is 7 bytes and passes, while
                 // 123456789 is 9 and is refused inside the handler, after the arguments were
                 // accepted.
                 if (a.string("contents").size() > 8) return fail("Refusing to write");
                 return Json(nullptr);
               }});
  t.push_back(
      {"read_text_file",
       {{"path", ArgType::string}},
       "string",
       CommandKind::sync,
       [](const CallArgs& a) -> Result<Json> { return Json("text of " + a.string("path")); }});
  t.push_back({"list_directory",
               {{"path", ArgType::string}},
               "string[]",
               CommandKind::sync,
               [](const CallArgs& a) -> Result<Json> { return Json::array({a.string("path")}); }});
  return t;
}

// What the page's encodeURIComponent(JSON.stringify(args)) sends.
std::string encoded(const std::string& json) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  // The bytes are taken as unsigned so that isalnum gets a valid value and c >> 4 stays within 0
  // to 15. For example, ü (0xC3 0xBC) becomes %C3%BC.
  for (unsigned char c : json) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return out;
}

// Joins both stages, so that a refusal while preparing and a failure of the command itself can be
// compared as the same type of answer.
SchemeAnswer call(const Dispatcher& d, SchemeCall c) {
  auto prepared = prepare_scheme_call(d, std::move(c));
  if (!prepared) return scheme_refusal(prepared.error());
  return answer_scheme_call(*prepared);
}

TEST(SchemeCall, RunsTheSameCommandsWithTheBodyAsOneTextArgument) {
  Dispatcher d(table());
  const std::string path = encoded(R"({"path":"/home/u/Film – Zürich.tessaro"})");

  auto written = call(d, {"write_text_file", path, "contents", "{\"a\":1}"});
  EXPECT_EQ(written.kind, SchemeAnswer::Kind::value);
  EXPECT_EQ(written.body, "null");

  // The command's own refusal arrives as its message.
  auto refused = call(d, {"write_text_file", path, "contents", "123456789"});
  EXPECT_EQ(refused.kind, SchemeAnswer::Kind::error);
  EXPECT_EQ(refused.body, "Refusing to write");

  // A text result is sent as it is, not as a JSON string literal.
  auto read = call(d, {"read_text_file", path, "", ""});
  EXPECT_EQ(read.kind, SchemeAnswer::Kind::text);
  EXPECT_EQ(read.body, "text of /home/u/Film – Zürich.tessaro");

  auto listed = call(d, {"list_directory", path, "", ""});
  EXPECT_EQ(listed.kind, SchemeAnswer::Kind::value);
  EXPECT_EQ(listed.body, R"(["/home/u/Film – Zürich.tessaro"])");
}

TEST(SchemeCall, RefusesWhatTheChannelRefusesWithTheSameMessages) {
  Dispatcher d(table());
  struct Case {
    SchemeCall call;
    std::string message;
  };
  const std::string path = encoded(R"({"path":"/p"})");
  const Case cases[] = {
      {{"nope", path, "", ""}, "Unknown command \"nope\""},
      {{"write_text_file", path, "", ""},
       "Invalid arguments for command \"write_text_file\": argument \"contents\" is missing"},
      {{"read_text_file", encoded(R"({"path":7})"), "", ""},
       "Invalid arguments for command \"read_text_file\": argument \"path\" must be a string"},
      {{"read_text_file", encoded("[1]"), "", ""},
       "Invalid arguments for command \"read_text_file\": expected an object"},
      {{"read_text_file", "%7B%2", "", ""},
       "Malformed command message: the arguments are not percent-encoded"},
      {{"read_text_file", encoded("{"), "", ""}, "Malformed command message: not valid JSON"},
      {{"read_text_file",
        encoded(R"({"path":"/p","x":)" + std::string(100'000, '[') + std::string(100'000, ']') +
                "}"),
        "", ""},
       "Malformed command message: not valid JSON"},
      {{"write_text_file", encoded(R"({"path":"/p","contents":"x"})"), "contents", "y"},
       "Malformed command message: an argument is given twice"},
      {{"write_text_file", path, "contents", "a\xFF"},
       "Malformed command message: the body is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    auto answer = call(d, c.call);
    EXPECT_EQ(answer.kind, SchemeAnswer::Kind::error) << c.message;
    EXPECT_EQ(answer.body, c.message);
  }
}

TEST(SchemeCall, TextArgumentForTheSplicedPath) {
  EXPECT_EQ(scheme_text_arg(encoded(R"({"path":"/h/a b.txt","n":1})"), "path"),
            std::optional<std::string>("/h/a b.txt"));
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  for (const std::string& args :
       {encoded(R"({"path":7})"), encoded("[\"path\"]"), encoded("{"), std::string("%7B%2"),
        encoded(R"({"path":"/h/a.txt","x":)" + deep + "}")}) {
    EXPECT_EQ(scheme_text_arg(args, "path"), std::nullopt) << args.substr(0, 40);
  }
}

TEST(SchemeCall, PercentDecoding) {
  EXPECT_EQ(percent_decode("%7B%22p%22%3A%22%C3%BC%22%7D"),
            std::optional<std::string>("{\"p\":\"ü\"}"));
  EXPECT_EQ(percent_decode("plain"), std::optional<std::string>("plain"));
  // An escape needs two hex digits after the percent sign; one that is cut short or has other
  // characters makes the whole decoding fail.
  EXPECT_EQ(percent_decode("%"), std::nullopt);
  EXPECT_EQ(percent_decode("%4"), std::nullopt);
  EXPECT_EQ(percent_decode("%GG"), std::nullopt);
}

// What the page's DecompressionStream("deflate") makes of a compressed answer.
std::string inflated(const std::string& packed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit(&stream), Z_OK);
  std::string out;
  char buffer[4096];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

TEST(SchemeCall, CompressesOnlyLargeTextAnswersForAPageThatAcceptsIt) {
  std::string large;
  for (int i = 0; large.size() < kCompressedFrom; ++i) {
    large += "Zürich — 東京 😀 " + std::to_string(i) + "\n";
  }
  const std::string small(kCompressedFrom - 1, 'x');
  struct Case {
    SchemeAnswer::Kind kind;
    std::string body;
    std::string accepted;
    std::string encoding;
  };
  const Case cases[] = {
      {SchemeAnswer::Kind::text, large, "deflate", "deflate"},
      {SchemeAnswer::Kind::text, large, "gzip, deflate", "deflate"},
      {SchemeAnswer::Kind::text, large, "", ""},
      {SchemeAnswer::Kind::text, large, "gzip", ""},
      {SchemeAnswer::Kind::text, large, "deflated", ""},
      {SchemeAnswer::Kind::text, small, "deflate", ""},
      {SchemeAnswer::Kind::value, large, "deflate", ""},
      {SchemeAnswer::Kind::error, large, "deflate", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted + " " + std::to_string(c.body.size()));
    const SchemeAnswer answer{c.kind, c.body};
    const auto packed = compress_for_page(answer, c.accepted);
    EXPECT_EQ(packed.has_value(), !c.encoding.empty());
    if (packed) {
      EXPECT_LT(packed->size(), c.body.size() / 4);
      EXPECT_EQ(inflated(*packed), c.body);
    }
  }
}

}  // namespace
}  // namespace tessaro
