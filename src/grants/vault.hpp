// The grant store shared by every command: one lock around the store, written to its file at
// the moment anything changes.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "grants/folder_rules.hpp"
#include "grants/store.hpp"

namespace tessaro {

class Vault {
 public:
  // `folders` is what the machine says about the user's folders; the folder rules of this OS
  // are built from it and the home folder.
  Vault(std::filesystem::path store_file, std::filesystem::path home,
        std::filesystem::path app_data_folder, Store store, const UserFolders& folders = {});
  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;

  const std::filesystem::path& store_file() const noexcept { return store_file_; }
  // HOME exactly as the environment gave it (not resolved).
  const std::filesystem::path& home() const noexcept { return home_; }
  // Which folders may be granted whole, and the home folder under both its spellings.
  const FolderRules& folder_rules() const noexcept { return rules_; }
  // Resolved where possible; nothing below it is ever reachable.
  const std::filesystem::path& app_data_folder() const noexcept { return app_data_folder_; }

  // Runs `fn(Store&)` with the lock held. Never call a dialog, the network or another lock
  // from inside.
  template <class F>
  decltype(auto) with_store(F&& fn) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(fn)(store_);
  }
  template <class F>
  decltype(auto) with_store(F&& fn) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(fn)(static_cast<const Store&>(store_));
  }

  // Read access for an already resolved path.
  bool permits(const std::filesystem::path& resolved) const;

  // The key store's flag: true once a service key was saved or found.
  bool has_keys() const;
  // Sets the flag and writes the store; the flag stays set in memory when writing fails.
  Status set_has_keys();

 private:
  std::filesystem::path store_file_;
  std::filesystem::path home_;
  std::filesystem::path app_data_folder_;
  FolderRules rules_;
  mutable std::mutex mutex_;
  Store store_;
};

struct GrantEntry {
  std::string path;
  std::string kind;  // "folder", "folder-top-level", "file" or "file-read-only"
};

// Opens the store of this user: the application-data folder as the platform reports it and the
// HOME variable (none when unset).
Result<std::unique_ptr<Vault>> open_vault(const Result<std::filesystem::path>& app_data_folder,
                                          const std::optional<std::string>& home,
                                          const UserFolders& folders = {});

// The same, asking the platform and the environment. Defined apart so that code which never
// opens the real store does not need the platform implementation.
Result<std::unique_ptr<Vault>> open_vault();

Result<std::unique_ptr<Vault>> open_vault_bounded(const std::filesystem::path& app_data_folder,
                                                  const std::filesystem::path& home,
                                                  const UserFolders& folders = {});

// Where an older installation may have left `name`: inside the folder, and beside it with the
// folder's name as a prefix.
std::vector<std::filesystem::path> legacy_paths(const std::filesystem::path& folder,
                                                const std::string& name);

// Writes the store to its file; the caller holds the lock (it passes the locked store).
Status save_store(const Vault& vault, const Store& store);

// Records a path the user picked.
Status grant_capable(Vault& vault, const std::filesystem::path& path, bool is_folder,
                     bool read_only);

std::vector<GrantEntry> list_reachable_paths(const Vault& vault);

Status revoke_reachable_path(Vault& vault, const std::filesystem::path& path);

}  // namespace tessaro
