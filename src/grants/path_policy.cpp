/*
 * Works out how far a picked folder's grant may reach and which file names count as a project's
 * backups. For a folder, grant_store asks tree_grant_allowed first and is_listing_only_folder
 * next; one that fails both is granted as a single entry. For a project file, backup_stem makes
 * the prefix that stem_allows later matches, and both use path_text so the two texts are
 * comparable. Links are followed only through resolve_path, so callers resolve a path before
 * testing it.
 */
#include "grants/path_policy.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "base/system_error.hpp"
#include "grants/path_parts.hpp"

namespace tessaro {

namespace fs = std::filesystem;

std::string denied() {
  return "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save "
         "to choose this file and it will work.";
}

Result<fs::path> resolve_path(const fs::path& path) {
  if (path.empty()) return fail(system_error_text(ENOENT));
  if (contains_nul(path)) return fail(std::string(kNulByteText));
  // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
  // free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return fail(system_error_text(errno));
  return fs::path(resolved.get());
}

// With /a a link to /b, a missing "/a/new.txt" becomes "/b/new.txt". When the parent is missing
// too, the path comes back unchanged and may still be relative or hold links.
fs::path resolve_maybe_missing(const fs::path& path) {
  if (auto resolved = resolve_path(path)) return *resolved;
  const auto parent = parent_of(path);
  const auto name = last_name(path);
  if (parent && name) {
    if (auto resolved_parent = resolve_path(*parent)) return *resolved_parent / *name;
  }
  return path;
}

bool is_top_level_user_folder(const fs::path& path, const FolderRules& rules) {
  for (const fs::path& folder : rules.user_folders) {
    if (same_path(path, folder)) return true;
  }
  return false;
}

namespace {

// Whether the first name below `home` on the way to `path` starts with a dot.
bool below_hidden_child(const fs::path& path, const fs::path& home) {
  if (!path_starts_with(path, home)) return false;
  const auto inner = path_components(path);
  // For home "/home/u" the depth is 3 (root, "home", "u"), so inner[3] of "/home/u/.config/x" is
  // ".config". Home itself has nothing at that index, which the size test catches. Later names
  // don't count: "/home/u/Films/.cache" is not hidden here.
  const std::size_t depth = path_components(home).size();
  return inner.size() > depth && inner[depth].kind == PathComponent::Kind::normal &&
         inner[depth].text.starts_with('.');
}

}  // namespace

bool is_private_folder(const fs::path& path, const FolderRules& rules) {
  for (const fs::path& folder : rules.private_folders) {
    if (path_starts_with(path, folder)) return true;
  }
  if (!rules.hidden_top_level_private) return false;
  // Home may be reached through a link, and a resolved path then starts with the resolved home
  // only, so both spellings are tried.
  return below_hidden_child(path, rules.home) ||
         (rules.resolved_home && below_hidden_child(path, *rules.resolved_home));
}

bool is_listing_only_folder(const fs::path& path, const FolderRules& rules) {
  if (rules.inside_home(path)) return is_top_level_user_folder(path, rules);
  return rules.is_volume_listing_folder(path);
}

bool tree_grant_allowed(const fs::path& path, const FolderRules& rules) {
  if (rules.is_home(path)) return false;
  // The root and the empty path have no parent, so neither is granted whole.
  if (!parent_of(path)) return false;
  if (is_private_folder(path, rules)) return false;
  if (is_listing_only_folder(path, rules)) return false;
  return rules.inside_reachable_area(path);
}

std::optional<std::string> backup_stem(const fs::path& path) {
  const auto parent = parent_of(path);
  const auto name = last_name(path);
  if (!parent || !name) return std::nullopt;
  // The file stem: the name without its last extension; a name with only a leading dot
  // (".tessaro") is all stem.
  std::string stem = *name;
  if (stem != "..") {
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos && dot != 0) stem.resize(dot);
  }
  // path_text replaces invalid bytes, so two different names could end up with the same prefix;
  // such a name gets no stem.
  if (stem.empty() || !is_valid_utf8(stem)) return std::nullopt;
  // "/x/cut.v2.tessaro" gives "/x/cut.v2."; the closing dot keeps "/x/cut.v20" from matching.
  return path_text(*parent / stem) + ".";
}

bool stem_allows(std::string_view stem, const fs::path& path) {
  const std::string text = path_text(path);
  if (!std::string_view(text).starts_with(stem)) return false;
  std::string_view rest = std::string_view(text).substr(stem.size());
  std::array<std::string_view, 4> pieces;
  std::size_t count = 0;
  while (true) {
    const auto dot = rest.find('.');
    const std::string_view piece = rest.substr(0, dot);
    // A fifth piece is refused before it could be written past the array.
    if (count == pieces.size()) return false;
    pieces[count++] = piece;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (count != 4) return false;
  if (!is_backup_timestamp(pieces[0])) return false;
  if (pieces[1] != "narrative" && pieces[1] != "soundbites" && pieces[1] != "transcription") {
    return false;
  }
  return pieces[2] == "tessaro" && pieces[3] == "bak";
}

// A text that passes holds only digits, '-' and 'T', so no slash gets through and stem_allows
// can't match a file in a subfolder.
bool is_backup_timestamp(std::string_view t) {
  if (t.size() != 19) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    switch (i) {
      case 4:
      case 7:
      case 13:
      case 16:
        if (c != '-') return false;
        break;
      case 10:
        if (c != 'T') return false;
        break;
      default:
        if (c < '0' || c > '9') return false;
    }
  }
  return true;
}

}  // namespace tessaro
