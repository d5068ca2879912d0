/*
 * Adds up the bytes of a request's header set and gives a 431 refusal when the arguments header or
 * the whole set passes its bound.
 */
#include "platform/linux/scheme_limits.hpp"

#include <cstring>

#include "platform/scheme_calls.hpp"

namespace tessaro::platform {
namespace {

struct Sizes {
  std::size_t all = 0;
  std::size_t args = 0;
};

void add(const char* name, const char* value, gpointer data) {
  auto* sizes = static_cast<Sizes*>(data);
  const std::size_t value_bytes = std::strlen(value);
  sizes->all += std::strlen(name) + 2 + value_bytes + 2;
  if (g_ascii_strcasecmp(name, kSchemeArgsHeader) == 0) sizes->args += value_bytes;
}

}  // namespace

std::optional<HeaderRefusal> oversized_headers(SoupMessageHeaders* headers) {
  if (headers == nullptr) return std::nullopt;
  Sizes sizes;
  soup_message_headers_foreach(headers, add, &sizes);
  // Checked first, so a call over both bounds is told about its arguments.
  if (sizes.args > kMaxArgsHeaderBytes) return HeaderRefusal{431, kArgsTooLargeMessage};
  if (sizes.all > kMaxRequestHeaderBytes) return HeaderRefusal{431, kHeadersTooLargeMessage};
  return std::nullopt;
}

}  // namespace tessaro::platform
