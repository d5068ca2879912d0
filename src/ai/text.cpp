#include "ai/text.hpp"

#include "base/utf8.hpp"

#include <array>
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

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// first byte does not start one.
std::size_t decode(std::string_view s, char32_t& out) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  if (s.empty()) return 0;
  const std::uint8_t c0 = b(0);
  if (c0 < 0x80) {
    out = c0;
    return 1;
  }
  std::size_t len = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  char32_t cp = c0 & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) {
    const std::uint8_t ci = b(i);
    const std::uint8_t min = i == 1 ? lo : 0x80;
    const std::uint8_t max = i == 1 ? hi : 0xBF;
    if (ci < min || ci > max) return 0;
    cp = (cp << 6) | (ci & 0x3F);
  }
  out = cp;
  return len;
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) {
  // Leading.
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t n = decode(text, c);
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
    const std::size_t n = decode(text.substr(start), c);
    if (n != text.size() - start || !is_white_space(c)) break;
    text.remove_suffix(n);
  }
  return text;
}

std::string to_valid_utf8(std::string_view bytes) { return lossy_utf8(bytes); }

}  // namespace tessaro
