/*
 * Holds the grant store in memory and writes it out whole whenever a caller changes it. Changes
 * run inside with_store, which keeps the lock through the write, so saves cannot overtake one
 * another.
 */
#include "grants/vault.hpp"

#include <system_error>

#include "base/atomic_file.hpp"
#include "base/private_folder.hpp"
#include "grants/store_file.hpp"

namespace tessaro {

namespace fs = std::filesystem;

// The rules are built from the home_ member because the parameter has been moved from; home_ must
// therefore stay declared before rules_.
Vault::Vault(fs::path store_file, fs::path home, fs::path app_data_folder, Store store,
             const UserFolders& folders)
    : store_file_(std::move(store_file)),
      home_(std::move(home)),
      app_data_folder_(std::move(app_data_folder)),
      rules_(host_folder_rules(home_, folders)),
      store_(std::move(store)) {}

bool Vault::has_keys() const {
  return with_store([](const Store& s) { return s.has_keys; });
}

Status Vault::set_has_keys() {
  return with_store([&](Store& s) {
    s.has_keys = true;
    return save_store(*this, s);
  });
}

// Must not call with_store, whose mutex is not recursive and is already held.
Status save_store(const Vault& vault, const Store& store) {
  std::error_code ec;
  create_private_folders(vault.store_file().parent_path(), ec);
  if (ec) return fail("Failed to create the app data folder: " + ec.message());
  // Serialized before the file is touched, so a failure here leaves the previous file as it was.
  auto text = serialize_store(store);
  if (!text) return fail("Failed to record what you opened: " + text.error());
  // Replaced atomically: a crash mid-write must not cost the user every grant.
  if (auto written = write_file_atomically(vault.store_file(), *text); !written) {
    return fail("Failed to record what you opened: " + written.error());
  }
  return ok();
}

}  // namespace tessaro
