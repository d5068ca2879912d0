// Size limits of the file commands and the message that names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro {

inline constexpr std::uint64_t kTextLimitBytes = 134217728;   // 128 MB
inline constexpr std::uint64_t kBase64LimitChars = 44739240;  // about 32 MB decoded

// "Refusing to <verb> <size> MB: the limit is <limit> MB. ..." with the size in MB rounded to
// the nearest whole number, ties to even.
std::string size_limit_message(std::string_view verb, std::uint64_t bytes, int limit_mb);

// The decoded size a Base64 text of `chars` characters is taken to have.
inline std::uint64_t base64_estimated_bytes(std::uint64_t chars) { return chars / 4 * 3; }

}  // namespace tessaro
