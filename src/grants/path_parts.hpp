// Paths compared the way users think of them: component by component, each component bytewise,
// so "/x/Films" does not start with "/x/Fil" and "/x//Films/" equals "/x/Films".
#pragma once

#include "base/utf8.hpp"

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct PathComponent {
  // Order of the kinds matters for sorting: a root sorts before any named component.
  enum class Kind { root, current, parent, normal };
  Kind kind;
  std::string_view text;  // the bytes of a normal component; empty for the others

  friend bool operator==(const PathComponent&, const PathComponent&) = default;
  friend std::strong_ordering operator<=>(const PathComponent& a, const PathComponent& b);
};

// The components of `path`: a root for a leading "/", repeated and trailing separators and
// "." components dropped (a leading "." of a relative path is kept). The views point into
// `path`, which must outlive the result.
std::vector<PathComponent> path_components(const std::filesystem::path& path);

// The path without its last component; none for the root and for the empty path.
// "name" has the empty path as its parent.
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& path);

// The last component when it is a name (not the root, ".", or "..").
std::optional<std::string> last_name(const std::filesystem::path& path);

// True when the components of `prefix` are a prefix of the components of `path`.
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix);

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

std::strong_ordering compare_paths(const std::filesystem::path& a, const std::filesystem::path& b);

struct PathLess {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
    return compare_paths(a, b) < 0;
  }
};

// A NUL byte would silently cut the path short in every system call.
inline bool contains_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

// A path as it crosses the wire: its bytes, invalid UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace tessaro
