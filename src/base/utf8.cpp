#include "base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tessaro {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 with `bad` set to the length of
// the maximal invalid subpart to replace.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    const unsigned char d = b(i + k);
    const unsigned char l = k == 1 ? lo : 0x80;
    const unsigned char h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

std::size_t decode_utf8(std::string_view bytes, char32_t& code_point) {
  if (bytes.empty()) return 0;
  std::size_t bad = 0;
  const std::size_t n = utf8_sequence(bytes, 0, bad);
  if (n == 0) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // The lead byte keeps 7, 5, 4 or 3 payload bits for sequences of 1 to 4 bytes.
  char32_t cp = n == 1 ? b(0) : b(0) & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  code_point = cp;
  return n;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t n = utf8_sequence(bytes, i, bad);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += bad;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Project files are mostly ASCII: skip it a word at a time.
    while (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i == bytes.size()) break;
    std::size_t bad = 0;
    const std::size_t n = utf8_sequence(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

// The length of the sequence a lead byte starts (1 for anything that is no lead of a longer one).
std::size_t sequence_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

bool Utf8Stream::feed(std::string_view bytes) {
  if (!ok_) return false;
  // First the character the last piece left unfinished.
  while (pending_size_ > 0 && !bytes.empty()) {
    pending_[pending_size_++] = bytes.front();
    bytes.remove_prefix(1);
    if (pending_size_ < sequence_length(static_cast<unsigned char>(pending_[0]))) continue;
    char32_t code_point = 0;
    if (decode_utf8({pending_, pending_size_}, code_point) != pending_size_) return ok_ = false;
    pending_size_ = 0;
  }
  if (pending_size_ > 0) return true;
  // A lead byte among the last three whose sequence goes past the end waits for the next piece.
  std::size_t whole = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (sequence_length(c) > back) whole = bytes.size() - back;
    break;
  }
  if (!is_valid_utf8(bytes.substr(0, whole))) return ok_ = false;
  pending_size_ = bytes.size() - whole;
  for (std::size_t i = 0; i < pending_size_; ++i) pending_[i] = bytes[whole + i];
  return true;
}

}  // namespace tessaro
