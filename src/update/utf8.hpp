// UTF-8 checks of text that came from outside.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace tessaro
