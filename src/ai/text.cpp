/*
 * Trims Unicode white space from both ends of a UTF-8 view by decoding one character at a time;
 * the result points into the caller's bytes.
 */
#include "ai/text.hpp"

#include "base/utf8.hpp"

#include <cstdint>

namespace tessaro {

namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) {
  // Leading.
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t n = decode_utf8(text, c);
    if (n == 0 || !is_white_space(c)) break;
    text.remove_prefix(n);
  }
  // Trailing: step back over at most four bytes to find the start of the last character.
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    char32_t c = 0;
    const std::size_t n = decode_utf8(text.substr(start), c);
    // The decoded character must reach exactly to the end. For "a" followed by a stray 0x80,
    // `start` backs up to "a", one byte decodes where two remain, and trimming stops.
    if (n != text.size() - start || !is_white_space(c)) break;
    text.remove_suffix(n);
  }
  return text;
}

}  // namespace tessaro
