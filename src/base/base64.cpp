/*
 * Decodes Base64 by collecting six bits per character and emitting a byte whenever eight are
 * there. The lookup table is built at compile time, and the first wrong character ends the work
 * with its value and offset.
 */
#include "base/base64.hpp"

#include <array>
#include <cstdint>

namespace tessaro {

namespace {

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return t;
}

constexpr auto kTable = make_table();

std::string invalid_symbol(unsigned char c, std::size_t offset) {
  return "Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

Result<std::string> decode_base64_strict(std::string_view text) {
  if (text.size() % 4 != 0) return fail("Invalid input length.");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // At most two "=" count as padding; in "A===" the first "=" is left among the data and refused
    // at offset 1.
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  }
  const std::size_t data_chars = text.size() - padding;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  // "QQ==" gives 16 and 16, so `acc` is 1040 with 12 bits: the top eight are 65, "A", and the low
  // four are zero. "QR==" leaves a 1 there and is refused.
  for (std::size_t i = 0; i < data_chars; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::int8_t v = kTable[c];
    if (v < 0) return fail(invalid_symbol(c, i));
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // What the last character carries beyond the final whole byte must be zero, or a different
  // text would decode to the same bytes.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    return fail(invalid_symbol(static_cast<unsigned char>(text[data_chars - 1]), data_chars - 1));
  }
  return out;
}

}  // namespace tessaro
