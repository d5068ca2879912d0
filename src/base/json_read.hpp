// JSON that comes from outside the core (services, files, the page) is read only through here:
// the nesting is bounded before a document is built, so no later walk over it (writing it out
// as text, copying, comparing) can recurse deep enough to exhaust the stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

// Deeper than any document the core reads or any service sends, shallow enough for every
// recursive walk of nlohmann's value.
inline constexpr std::size_t kJsonMaxDepth = 64;

struct JsonReadOptions {
  // Arrays and objects inside each other; a scalar alone is depth 0, `[]` is 1.
  std::size_t max_depth = kJsonMaxDepth;
  // Refuse an object that names a key twice (the ordinary parser keeps the last one).
  bool unique_keys = false;
};

// The document of `text`, or the reason it is refused: the parser's own message (its bytes
// made valid UTF-8), "duplicate key \"<key>\"", or "nesting deeper than <max> levels".
Result<Json> parse_json_bounded(std::string_view text, JsonReadOptions options = {});

// The bound above for a reader with a SAX handler of its own, so that every reader refuses at
// the same depth with the same message: counts one more container inside `depth` and returns
// true, or, where that would pass `max_depth`, sets `error` to "nesting deeper than <max>
// levels" and returns false.
bool enter_json_container(std::size_t& depth, std::size_t max_depth, std::string& error);

}  // namespace tessaro
