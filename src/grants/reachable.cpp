#include <algorithm>

#include "grants/grant_rules.hpp"
#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"
#include "grants/vault.hpp"

namespace tessaro {

namespace fs = std::filesystem;

Status grant_capable(Vault& vault, const fs::path& path, bool is_folder, bool read_only) {
  const fs::path resolved = resolve_maybe_missing(path);
  // The application's own data is never handed to the page, whatever the user picks.
  if (path_starts_with(resolved, vault.app_data_folder())) return ok();
  // The page only ever sees such a path with its bad bytes replaced, so a grant for it could
  // never be used, while keeping it would make every later save of the store fail.
  if (!is_valid_utf8(resolved.native())) {
    return fail("Failed to record what you opened: path contains invalid UTF-8 characters");
  }
  return vault.with_store([&](Store& store) {
    grant_store(store, resolved, is_folder, vault.folder_rules(), read_only);
    return save_store(vault, store);
  });
}

std::vector<GrantEntry> list_reachable_paths(const Vault& vault) {
  std::vector<GrantEntry> out = vault.with_store([](const Store& store) {
    std::vector<GrantEntry> entries;
    for (const fs::path& p : store.trees) entries.push_back({path_text(p), "folder"});
    for (const fs::path& p : store.shallow) entries.push_back({path_text(p), "folder-top-level"});
    for (const fs::path& p : store.files) {
      entries.push_back({path_text(p), store.read_only.contains(p) ? "file-read-only" : "file"});
    }
    return entries;
  });
  std::stable_sort(out.begin(), out.end(),
                   [](const GrantEntry& a, const GrantEntry& b) { return a.path < b.path; });
  return out;
}

Status revoke_reachable_path(Vault& vault, const fs::path& path) {
  const fs::path resolved = resolve_maybe_missing(path);
  const auto stem = backup_stem(resolved);
  return vault.with_store([&](Store& store) {
    store.trees.erase(resolved);
    store.shallow.erase(resolved);
    store.files.erase(resolved);
    store.read_only.erase(resolved);
    if (stem) {
      store.stems.erase(*stem);
      store.read_only_stems.erase(*stem);
    }
    return save_store(vault, store);
  });
}

}  // namespace tessaro
