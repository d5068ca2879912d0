#include "net/answer_limits.hpp"

#include "base/utf8.hpp"

namespace tessaro {

std::string quoted_body(std::string_view body) {
  if (body.size() <= kQuotedBodyLimit) return lossy_utf8(body);
  std::size_t keep = kQuotedBodyLimit;
  // Back up over continuation bytes so the cut never splits a character (a character has at
  // most three of them).
  for (int i = 0; i < 3 && (static_cast<unsigned char>(body[keep]) & 0xC0) == 0x80; ++i) --keep;
  return lossy_utf8(body.substr(0, keep)) + "\xE2\x80\xA6 [" + std::to_string(body.size() - keep) +
         " more bytes]";
}

std::string answer_too_large(std::uint64_t limit_bytes) {
  const std::uint64_t mb = limit_bytes / kMegabyte;
  if (mb * kMegabyte == limit_bytes) {
    return "the answer is larger than " + std::to_string(mb) + " MB";
  }
  return "the answer is larger than " + std::to_string(limit_bytes) + " bytes";
}

}  // namespace tessaro
