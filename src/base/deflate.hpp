// Compression of large answers on their way into the page. A text of hundreds of megabytes
// crosses WebKit's scheme path in small pieces, each a message between processes; compressed,
// a project file's JSON needs a tenth of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// `bytes` in zlib's format (RFC 1950), which the page reads with DecompressionStream("deflate").
// Level 1: a project file compresses about twelve times at a few hundred megabytes a second;
// the higher levels gain a little size for twice the time. Null when zlib fails (no memory):
// the caller sends the bytes as they are.
std::optional<std::string> deflate_bytes(std::string_view bytes, int level = 1);

}  // namespace tessaro
