// Standard Base64 (RFC 4648, "+" and "/"), decoded strictly: canonical "=" padding, no
// whitespace, no bits left over in the last character.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tessaro {

// The decoded bytes, or what is wrong with the text.
Result<std::string> decode_base64_strict(std::string_view text);

}  // namespace tessaro
