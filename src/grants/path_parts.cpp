/*
 * Splits paths into components and builds the parent, name, prefix and ordering functions on that
 * one split, so they agree on which spellings mean the same path. Everything here works on the
 * text alone: no link is followed and ".." stays a component, so callers that need the real
 * location resolve the path first.
 */
#include "grants/path_parts.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessaro {

namespace fs = std::filesystem;

std::strong_ordering operator<=>(const PathComponent& a, const PathComponent& b) {
  if (a.kind != b.kind) return a.kind <=> b.kind;
  // char_traits<char> compares as unsigned char, which is the bytewise order we want.
  const int c = a.text.compare(b.text);
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::vector<PathComponent> path_components(const fs::path& path) {
  const std::string& s = path.native();
  std::vector<PathComponent> out;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '/') {
    out.push_back({PathComponent::Kind::root, {}});
    while (i < s.size() && s[i] == '/') ++i;
  }
  // True just for a relative path, whose leading "." is kept: "./a" gives current and "a", while
  // "/./a" gives root and "a", and "a/./b" gives "a" and "b".
  bool first = out.empty();
  while (i < s.size()) {
    std::size_t end = s.find('/', i);
    if (end == std::string::npos) end = s.size();
    std::string_view part(s.data() + i, end - i);
    if (part == ".") {
      if (first) out.push_back({PathComponent::Kind::current, {}});
    } else if (part == "..") {
      out.push_back({PathComponent::Kind::parent, {}});
    } else if (!part.empty()) {
      out.push_back({PathComponent::Kind::normal, part});
    }
    if (!part.empty()) first = false;
    i = end;
    while (i < s.size() && s[i] == '/') ++i;
  }
  return out;
}

namespace {

fs::path join_components(const std::vector<PathComponent>& comps, std::size_t count) {
  std::string out;
  // Stays false after a root, which already ends in a slash, so root and "x" join to "/x" and not
  // "//x". A count of zero gives the empty path.
  bool need_sep = false;
  for (std::size_t i = 0; i < count; ++i) {
    const PathComponent& c = comps[i];
    if (c.kind == PathComponent::Kind::root) {
      out = "/";
      continue;
    }
    if (need_sep) out.push_back('/');
    switch (c.kind) {
      case PathComponent::Kind::current:
        out += ".";
        break;
      case PathComponent::Kind::parent:
        out += "..";
        break;
      default:
        out.append(c.text);
    }
    need_sep = true;
  }
  return fs::path(std::move(out));
}

}  // namespace

// The result is rebuilt from components, so "/x//Films/" gives "/x". A trailing ".." is dropped
// like a name: "/x/.." gives "/x".
std::optional<fs::path> parent_of(const fs::path& path) {
  const auto comps = path_components(path);
  if (comps.empty() || comps.back().kind == PathComponent::Kind::root) return std::nullopt;
  return join_components(comps, comps.size() - 1);
}

std::optional<std::string> last_name(const fs::path& path) {
  const auto comps = path_components(path);
  if (comps.empty() || comps.back().kind != PathComponent::Kind::normal) return std::nullopt;
  return std::string(comps.back().text);
}

bool path_starts_with(const fs::path& path, const fs::path& prefix) {
  const auto p = path_components(path);
  const auto q = path_components(prefix);
  // std::equal reads as many components from p as q holds, so a longer prefix has to be ruled out
  // first. Equal paths pass, and so does an empty prefix.
  if (q.size() > p.size()) return false;
  return std::equal(q.begin(), q.end(), p.begin());
}

bool same_path(const fs::path& a, const fs::path& b) {
  return path_components(a) == path_components(b);
}

// A folder sorts directly before what lies in it: "/a/b" comes before "/a-b", though plain text
// order would reverse them. PathSet relies on this order, so two spellings with the same
// components share one entry.
std::strong_ordering compare_paths(const fs::path& a, const fs::path& b) {
  const auto p = path_components(a);
  const auto q = path_components(b);
  return std::lexicographical_compare_three_way(p.begin(), p.end(), q.begin(), q.end());
}

std::string path_text(const fs::path& path) { return lossy_utf8(path.native()); }

}  // namespace tessaro
