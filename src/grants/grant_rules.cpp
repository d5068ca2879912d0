#include "grants/grant_rules.hpp"

#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

void grant_store(Store& store, const fs::path& path, bool is_folder, const FolderRules& rules,
                 bool read_only) {
  if (is_folder) {
    if (tree_grant_allowed(path, rules)) {
      store.trees.insert(path);
    } else if (is_listing_only_folder(path, rules)) {
      store.shallow.insert(path);
    } else {
      // The home folder, settings folders and folders outside home and the volumes: only the
      // folder itself.
      store.files.insert(path);
    }
    return;
  }
  store.files.insert(path);
  if (read_only) {
    store.read_only.insert(path);
    return;
  }
  if (auto stem = backup_stem(path)) store.stems.insert(std::move(*stem));
  // The project's folder becomes listable so its backups can be found.
  if (auto parent = parent_of(path)) {
    if (tree_grant_allowed(*parent, rules) || is_listing_only_folder(*parent, rules)) {
      store.shallow.insert(*parent);
    }
  }
}

}  // namespace tessaro
