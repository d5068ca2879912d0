#include "grants/path_checks.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// An error counts as "not a folder", so a backup that has not been written yet can still match a
// stem.
bool is_existing_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool exists_following_links(const fs::path& path) {
  if (contains_nul(path)) return false;
  std::error_code ec;
  return fs::exists(path, ec);
}

bool any_stem_allows(const StringSet& stems, const fs::path& path) {
  for (const std::string& stem : stems) {
    if (stem_allows(stem, path)) return true;
  }
  return false;
}

// Only the title slates the export draws there (PNG images, named stem + ".png"): the folder
// may not exist yet, so the page chooses every name in it, and any other would let it plant a
// file of its own making beside the project, such as a playlist named like a film that has
// ffmpeg read media the user never granted.
bool is_slate_name(const fs::path& path) {
  const auto name = last_name(path);
  return name && name->size() > 4 && name->ends_with(".png");
}

bool in_slates_of_shallow(const Store& store, const fs::path& path) {
  if (!is_slate_name(path)) return false;
  const auto parent = parent_of(path);
  if (!parent) return false;
  const auto name = last_name(*parent);
  if (!name || *name != "slates") return false;
  const auto grand = parent_of(*parent);
  return grand && store.shallow.contains(*grand);
}

}  // namespace

bool Vault::permits(const fs::path& path) const {
  // Tested before the grants, so a granted tree that contains the application's data folder does
  // not open that folder.
  if (path_starts_with(path, app_data_folder())) return false;
  return with_store([&](const Store& store) {
    if (store.files.contains(path)) return true;
    for (const fs::path& tree : store.trees) {
      if (path_starts_with(path, tree)) return true;
    }
    if (store.shallow.contains(path)) return true;
    if (in_slates_of_shallow(store, path)) return true;
    // A folder is never reached through a backup name (looked at only when a name matches).
    return any_stem_allows(store.stems, path) && !is_existing_folder(path);
  });
}

bool permits(const Vault& vault, const fs::path& resolved) { return vault.permits(resolved); }

Result<fs::path> validate_path_exists(const Vault& vault, std::string_view text) {
  auto resolved = resolve_path(fs::path(std::string(text)));
  if (!resolved) return fail(std::string(kValidationFailedPrefix) + resolved.error());
  if (!vault.folder_rules().inside_reachable_area(*resolved)) {
    return fail(std::string(kOutsideHomeMessage));
  }
  if (!vault.permits(*resolved)) return fail(denied());
  return *resolved;
}

bool granted_but_gone(const Vault& vault, std::string_view text) {
  const fs::path path{std::string(text)};
  if (!path.is_absolute() || contains_nul(path)) return false;
  fs::path present;
  std::vector<fs::path> gone;
  for (const fs::path& part : path) {
    if (gone.empty()) {
      const fs::path next = present / part;
      struct stat st {};
      // lstat: a link that is there is not missing, even when what it names is.
      if (::lstat(next.c_str(), &st) == 0) {
        present = next;
        continue;
      }
      if (errno != ENOENT) return false;
    }
    if (part.empty() || part == "." || part == "..") return false;
    gone.push_back(part);
  }
  if (gone.empty()) return false;
  auto target = resolve_path(present);
  if (!target) return false;
  for (const fs::path& name : gone) *target /= name;
  return vault.folder_rules().inside_home(*target) && vault.permits(*target);
}

Result<fs::path> validate_path_for_write(const Vault& vault, std::string_view text) {
  const fs::path path{std::string(text)};
  if (contains_nul(path))
    return fail(std::string(kValidationFailedPrefix) + std::string(kNulByteText));
  const auto name = last_name(path);
  if (!name) return fail(std::string(kNoFilenameMessage));
  const std::string name_text = lossy_utf8(*name);
  if (name_text.find("..") != std::string::npos || name_text.find('/') != std::string::npos) {
    return fail(std::string(kInvalidFilenameMessage));
  }

  // Folders that do not exist yet are created by the write; remember them to re-attach below
  // the nearest existing, resolved ancestor.
  std::vector<std::string> missing;
  auto current = parent_of(path);
  if (!current) return fail(std::string(kNoAncestorMessage));
  while (!exists_following_links(*current)) {
    const auto comps = path_components(*current);
    if (!comps.empty() && comps.back().kind == PathComponent::Kind::normal) {
      missing.emplace_back(comps.back().text);
    } else if (!comps.empty() && comps.back().kind == PathComponent::Kind::parent) {
      missing.emplace_back("..");
    }
    current = parent_of(*current);
    if (!current) return fail(std::string(kNoAncestorMessage));
  }
  auto base = resolve_path(*current);
  if (!base) return fail(std::string(kValidationFailedPrefix) + base.error());

  fs::path target = *base;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (*it == "." || *it == "..") return fail(std::string(kInvalidPathMessage));
    target /= *it;
  }
  target /= *name;
  if (auto resolved = resolve_path(target)) target = std::move(*resolved);

  if (!vault.folder_rules().inside_reachable_area(target)) {
    return fail(std::string(kOutsideHomeMessage));
  }
  if (!vault.permits(target)) return fail(denied());
  return target;
}

// Separate from permits: a file opened read-only can be in both files and read_only, so it passes
// permits and is still refused here.
bool read_only_refuses(const Store& store, const fs::path& target) {
  if (store.read_only.contains(target)) return true;
  return any_stem_allows(store.read_only_stems, target) && !is_existing_folder(target);
}

}  // namespace tessaro
