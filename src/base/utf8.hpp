// UTF-8 checks and repair of text that came from outside (paths, files, answers of services).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro {

// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// UTF-8 text with every invalid sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence at the start of `bytes`, with its code point in
// `code_point`; 0 (and `code_point` untouched) when `bytes` is empty or does not start with one.
std::size_t decode_utf8(std::string_view bytes, char32_t& code_point);

// The same check as is_valid_utf8 over text that arrives in pieces: a character may be split
// between two of them.
class Utf8Stream {
 public:
  // Takes the next piece; false once the text so far cannot be valid.
  bool feed(std::string_view bytes);
  // Whether the whole text was valid (no character left unfinished).
  bool finish() const { return ok_ && pending_size_ == 0; }

 private:
  bool ok_ = true;
  char pending_[4] = {};
  std::size_t pending_size_ = 0;
};

}  // namespace tessaro
