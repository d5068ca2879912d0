/*
 * Recognises project files by name, which decides the limit that applies to them, and words the
 * refusal for sizes beyond a limit.
 */
#include "grants/file_limits.hpp"

#include <cmath>
#include <cstdio>

namespace tessaro {

bool is_project_file_name(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and the whole text is the name.
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  for (std::string_view ending : {std::string_view(".tessaro"), std::string_view(".tessaro.bak")}) {
    // The name must be longer than the ending: "a.tessaro" counts, a bare ".tessaro" does not.
    if (name.size() > ending.size() && name.ends_with(ending)) return true;
  }
  return false;
}

// 2.5 MB is shown as 2 and 3.5 MB as 4.
std::string size_limit_message(std::string_view verb, std::uint64_t bytes, int limit_mb) {
  // nearbyint follows the default rounding mode, which rounds ties to even.
  const double mb = std::nearbyint(static_cast<double>(bytes) / 1048576.0);
  char size[64];
  std::snprintf(size, sizeof size, "%.0f", mb);
  std::string out = "Refusing to ";
  out += verb;
  out += ' ';
  out += size;
  out += " MB: the limit is ";
  out += std::to_string(limit_mb);
  out += " MB. If this is a real project file, something has gone wrong with it.";
  return out;
}

}  // namespace tessaro
