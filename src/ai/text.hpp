// Small text helpers of the key store and the AI bridge.
#pragma once

#include <string_view>

namespace tessaro {

// `text` without leading and trailing Unicode white space (White_Space property, UTF-8).
std::string_view trim_whitespace(std::string_view text);

// True when nothing but white space is left after trimming.
inline bool is_blank(std::string_view text) { return trim_whitespace(text).empty(); }

}  // namespace tessaro
