// Bounds on the headers of a request the page sends over the application's own scheme, checked
// before any of them is read: a call's arguments travel in a header as percent-encoded JSON,
// and neither they nor the rest of the header set may grow without bound.
#pragma once

#include <libsoup/soup.h>

#include <cstddef>
#include <optional>

namespace tessaro::platform {

// The page sends a text of 64 KiB characters or more as a call's body, never in its arguments;
// a text just short of that, each character three UTF-8 bytes percent-encoded to nine, comes to
// about 576 KiB. The bounds leave room above that and above everything else a page sends.
inline constexpr std::size_t kMaxArgsHeaderBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxRequestHeaderBytes = std::size_t{2} << 20;

inline constexpr const char* kArgsTooLargeMessage =
    "The command's arguments are larger than 1 MB, so Tessaro did not read them.";
inline constexpr const char* kHeadersTooLargeMessage =
    "The request's headers are larger than 2 MB, so Tessaro did not read them.";

struct HeaderRefusal {
  int status;  // 431 Request Header Fields Too Large
  const char* message;
};

// Null when `headers` (absent: none) are within the bounds, else the refusal. Each header counts
// as it would on the wire ("Name: value" and its line end); the arguments header counts every
// time it occurs, in any letter case.
std::optional<HeaderRefusal> oversized_headers(SoupMessageHeaders* headers);

}  // namespace tessaro::platform
