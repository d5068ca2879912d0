/*
 * Turns GLib's per-user directories, the HOME variable and /proc into paths. The lookups for a
 * single folder return a failure when the system gives no answer, and do not check that the folder
 * exists. The list lookups pass each candidate through add_resolved, which drops what cannot be
 * resolved. The functions share no state of their own and need no order of calls.
 */
#include "platform/dirs.hpp"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tessaro::platform {

Result<std::filesystem::path> app_data_folder() {
  const char* data = g_get_user_data_dir();
  if (data == nullptr || *data == '\0') return fail("no user data folder is known");
  return std::filesystem::path(data) / TESSARO_BUNDLE_ID;
}

Result<std::filesystem::path> app_state_folder() {
  const char* state = g_get_user_state_dir();
  if (state == nullptr || *state == '\0') return fail("no user state folder is known");
  return std::filesystem::path(state) / TESSARO_BUNDLE_ID;
}

Result<std::filesystem::path> app_cache_folder() {
  const char* cache = g_get_user_cache_dir();
  if (cache == nullptr || *cache == '\0') return fail("no user cache folder is known");
  return std::filesystem::path(cache) / TESSARO_BUNDLE_ID;
}

Result<std::filesystem::path> downloads_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) {
    return std::filesystem::path(dir);
  }
  // No Downloads folder is configured, so a HOME of "/home/ann" gives "/home/ann/Downloads",
  // whether or not that exists.
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail("Cannot determine home directory");
  return std::filesystem::path(home) / "Downloads";
}

namespace {

// canonical follows symlinks and fails on a missing path; the error_code overload turns that
// failure into a skipped entry instead of an exception. Duplicates stay, so two settings naming
// one folder give two entries.
void add_resolved(std::vector<std::filesystem::path>& out, const char* dir) {
  if (dir == nullptr || *dir == '\0') return;
  std::error_code ec;
  auto resolved = std::filesystem::canonical(dir, ec);
  if (!ec) out.push_back(std::move(resolved));
}

}  // namespace

std::vector<std::filesystem::path> user_special_folders() {
  std::vector<std::filesystem::path> out;
  for (int kind = 0; kind < G_USER_N_DIRECTORIES; ++kind) {
    add_resolved(out, g_get_user_special_dir(static_cast<GUserDirectory>(kind)));
  }
  return out;
}

std::vector<std::filesystem::path> user_settings_folders() {
  std::vector<std::filesystem::path> out;
  add_resolved(out, g_get_user_config_dir());
  add_resolved(out, g_get_user_data_dir());
  add_resolved(out, g_get_user_state_dir());
  add_resolved(out, g_get_user_cache_dir());
  add_resolved(out, g_get_user_runtime_dir());
  return out;
}

std::string user_login_name() {
  const char* name = g_get_user_name();
  return name != nullptr ? std::string(name) : std::string();
}

Result<std::filesystem::path> executable_folder() {
  std::error_code ec;
  // The kernel's link names the running binary itself, independent of argv[0] and the working
  // directory: "/opt/app/bin/tool" gives "/opt/app/bin".
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(ec.message());
  return exe.parent_path();
}

}  // namespace tessaro::platform
