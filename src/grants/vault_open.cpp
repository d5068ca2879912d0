/*
 * Builds a Vault from the store on disk, or from an empty store filled from older files. The outer
 * function turns a missing app data folder or home into an error, then hands plain paths to
 * open_vault_bounded. There a store that parses is migrated if its version is old, while an absent
 * or unparsable one leads to import_legacy. Both ways construct the Vault before saving, since
 * save_store needs it, and a failed final save fails the opening.
 */
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/json.hpp"
#include "base/json_read.hpp"
#include "grants/file_io.hpp"
#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"
#include "grants/store_file.hpp"
#include "grants/vault.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Projects and the key flag of an installation that kept them in separate files. Everything
// unreadable is skipped: these files are a courtesy, not a source of truth.
void import_legacy(Vault& vault, const fs::path& folder) {
  for (const fs::path& candidate : legacy_paths(folder, "registry.json")) {
    auto text = read_whole_file(candidate);
    if (!text) continue;
    const auto parsed = parse_json_bounded(*text);
    if (!parsed || !parsed->is_object()) continue;
    const Json& doc = *parsed;
    const auto member = doc.find("projectPaths");
    if (member == doc.end() || !member->is_array()) continue;
    for (const Json& item : *member) {
      if (!item.is_string()) continue;
      const std::string& project = item.get_ref<const std::string&>();
      (void)grant_capable(vault, fs::path(project), false, false);
      // The search keeps a project named twice, or in both candidate files, to one entry. The save
      // result can be dropped here: open_vault_bounded saves the same store again afterwards and
      // checks that result.
      vault.with_store([&](Store& store) {
        if (std::find(store.projects.begin(), store.projects.end(), project) ==
            store.projects.end()) {
          store.projects.push_back(project);
        }
        (void)save_store(vault, store);
      });
    }
  }
  for (const fs::path& candidate : legacy_paths(folder, ".has-keys")) {
    std::error_code ec;
    // One marker is enough to set the flag, so the loop stops at the first found; a lookup error
    // fills ec and counts as absent instead of throwing.
    if (fs::exists(candidate, ec)) {
      vault.with_store([&](Store& store) {
        store.has_keys = true;
        (void)save_store(vault, store);
      });
      break;
    }
  }
}

}  // namespace

std::vector<fs::path> legacy_paths(const fs::path& folder, const std::string& name) {
  std::vector<fs::path> out{folder / name};
  const auto parent = parent_of(folder);
  const auto own = last_name(folder);
  // The last folder name and the file name are joined with no separator: for /a/data and
  // registry.json this gives /a/dataregistry.json beside /a/data/registry.json.
  if (parent && own) out.push_back(*parent / (*own + name));
  return out;
}

Result<std::unique_ptr<Vault>> open_vault(const Result<fs::path>& app_data_folder,
                                          const std::optional<std::string>& home,
                                          const UserFolders& folders) {
  if (!app_data_folder) {
    return fail("Cannot find the app data folder: " + app_data_folder.error());
  }
  // An empty HOME would count every path as inside the home folder.
  if (!home || home->empty()) return fail("Cannot determine home directory");
  return open_vault_bounded(*app_data_folder, fs::path(*home), folders);
}

Result<std::unique_ptr<Vault>> open_vault_bounded(const fs::path& folder, const fs::path& home,
                                                  const UserFolders& folders) {
  const fs::path store_file = folder / "state" / "access.json";
  fs::path resolved_folder = resolve_path(folder).value_or(folder);

  std::optional<Store> loaded;
  if (auto text = read_whole_file(store_file)) {
    if (auto parsed = parse_store(*text)) {
      loaded = std::move(*parsed);
    } else {
      std::fprintf(stderr, "[vault] store file unreadable, starting afresh: %s\n",
                   parsed.error().c_str());
    }
  }

  if (loaded) {
    // Read before migration and before the store is moved into the Vault, because the save below
    // still depends on it.
    const bool outdated = loaded->version < kStoreVersion;
    if (outdated) migrate_store(*loaded, host_folder_rules(home, folders));
    auto vault =
        std::make_unique<Vault>(store_file, home, resolved_folder, std::move(*loaded), folders);
    if (outdated) {
      if (auto saved = vault->with_store([&](Store& s) { return save_store(*vault, s); }); !saved) {
        return fail(saved.error());
      }
    }
    return vault;
  }

  auto vault = std::make_unique<Vault>(store_file, home, resolved_folder, Store{}, folders);
  import_legacy(*vault, folder);
  // Stamping the current version keeps the next opening from migrating this store.
  if (auto saved = vault->with_store([&](Store& s) {
        s.version = kStoreVersion;
        return save_store(*vault, s);
      });
      !saved) {
    return fail(saved.error());
  }
  return vault;
}

}  // namespace tessaro
