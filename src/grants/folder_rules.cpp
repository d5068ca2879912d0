#include "grants/folder_rules.hpp"

#include <array>
#include <span>
#include <string>

#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Each OS's table: the folders directly in home that are listed but never granted whole, and
// those that hold settings and are never granted whole at all.
struct OsTable {
  std::span<const std::string_view> user_folder_names;
  std::span<const std::string_view> private_folder_names;
  bool hidden_top_level_private;
  // Where volumes are mounted; "{user}" stands for the login name.
  std::span<const std::string_view> volume_mounts;
};

constexpr std::string_view kUserPlaceholder = "{user}";

// macOS: the folders Finder shows in home; ~/Library holds every application's settings.
constexpr std::array<std::string_view, 8> kMacUserFolders = {
    "Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public", "Sites"};
constexpr std::array<std::string_view, 1> kMacPrivateFolders = {"Library"};
// Finder mounts every drive, disk image and network share in /Volumes.
constexpr std::array<std::string_view, 1> kMacVolumeMounts = {"/Volumes"};

// Linux: the English names of the XDG user directories, which stand even when the user's
// locale renamed them (a machine may hold both); the translated names come from the machine.
// Settings live in dot-folders (~/.config, ~/.local, ~/.ssh, ~/.gnupg, ...), all of them
// private, plus wherever the XDG variables moved the settings folders.
constexpr std::array<std::string_view, 8> kLinuxUserFolders = {
    "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"};
// udisks mounts a user's drives in /media/<user> (Debian, Ubuntu) or /run/media/<user> (Fedora,
// Arch); /mnt is where drives mounted by hand or by fstab traditionally go.
constexpr std::array<std::string_view, 3> kLinuxVolumeMounts = {"/media/{user}",
                                                                "/run/media/{user}", "/mnt"};

OsTable table_of(FolderRulesOs os) {
  switch (os) {
    case FolderRulesOs::macos:
      return {kMacUserFolders, kMacPrivateFolders, false, kMacVolumeMounts};
    case FolderRulesOs::linux_desktop:
      break;
  }
  return {kLinuxUserFolders, {}, true, kLinuxVolumeMounts};
}

// A login name that could make a mount folder anything but one folder of its own.
bool usable_login_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<fs::path> mount_folder_of(std::string_view pattern, std::string_view login_name) {
  const auto at = pattern.find(kUserPlaceholder);
  if (at == std::string_view::npos) return fs::path(std::string(pattern));
  if (!usable_login_name(login_name)) return std::nullopt;
  std::string text(pattern.substr(0, at));
  text += login_name;
  text += pattern.substr(at + kUserPlaceholder.size());
  return fs::path(text);
}

bool directly_inside(const fs::path& path, const fs::path& folder) {
  const auto parent = parent_of(path);
  return parent && same_path(*parent, folder) && !same_path(path, folder);
}

}  // namespace

bool FolderRules::inside_home(const fs::path& path) const {
  return path_starts_with(path, home) || (resolved_home && path_starts_with(path, *resolved_home));
}

bool FolderRules::is_home(const fs::path& path) const {
  return same_path(path, home) || (resolved_home && same_path(path, *resolved_home));
}

bool FolderRules::inside_volumes(const fs::path& path) const {
  for (const fs::path& mount : volume_mounts) {
    if (path_starts_with(path, mount)) return true;
  }
  return false;
}

bool FolderRules::is_volume_listing_folder(const fs::path& path) const {
  for (const fs::path& mount : volume_mounts) {
    if (same_path(path, mount) || directly_inside(path, mount)) return true;
  }
  return false;
}

std::optional<fs::path> FolderRules::volume_root_of(const fs::path& path) const {
  const fs::path normal = path.lexically_normal();
  for (const fs::path& mount : volume_mounts) {
    if (!path_starts_with(normal, mount) || same_path(normal, mount)) continue;
    // Walk up to the folder directly inside the mount folder.
    fs::path root = normal;
    while (auto parent = parent_of(root)) {
      if (same_path(*parent, mount)) break;
      root = *parent;
    }
    if (same_path(root, normal)) continue;
    return root;
  }
  return std::nullopt;
}

bool FolderRules::inside_reachable_area(const fs::path& path) const {
  return inside_home(path) || inside_volumes(path);
}

FolderRules folder_rules_for(FolderRulesOs os, const fs::path& home,
                             const std::optional<fs::path>& resolved_home,
                             const UserFolders& folders) {
  FolderRules rules;
  rules.home = home;
  if (resolved_home && !same_path(*resolved_home, home)) rules.resolved_home = resolved_home;
  const OsTable table = table_of(os);
  rules.hidden_top_level_private = table.hidden_top_level_private;
  for (std::string_view name : table.user_folder_names) {
    rules.user_folders.push_back(home / std::string(name));
    if (rules.resolved_home) rules.user_folders.push_back(*rules.resolved_home / std::string(name));
  }
  for (std::string_view name : table.private_folder_names) {
    rules.private_folders.push_back(home / std::string(name));
    if (rules.resolved_home) {
      rules.private_folders.push_back(*rules.resolved_home / std::string(name));
    }
  }
  // A user directory that is unset points at home itself, which has its own rule.
  for (const fs::path& folder : folders.special) {
    if (rules.inside_home(folder) && !rules.is_home(folder)) rules.user_folders.push_back(folder);
  }
  // A settings folder moved to the home folder itself would make all of home private; the home
  // folder is never granted as a tree anyway, so only real subfolders count.
  for (const fs::path& folder : folders.settings) {
    if (!rules.is_home(folder)) rules.private_folders.push_back(folder);
  }
  for (std::string_view pattern : table.volume_mounts) {
    if (auto mount = mount_folder_of(pattern, folders.login_name)) {
      rules.volume_mounts.push_back(std::move(*mount));
    }
  }
  return rules;
}

FolderRulesOs host_folder_rules_os() {
#ifdef __APPLE__
  return FolderRulesOs::macos;
#else
  return FolderRulesOs::linux_desktop;
#endif
}

FolderRules host_folder_rules(const fs::path& home, const UserFolders& folders) {
  std::optional<fs::path> resolved;
  if (auto r = resolve_path(home)) resolved = std::move(*r);
  FolderRules rules = folder_rules_for(host_folder_rules_os(), home, resolved, folders);
  // Paths are checked resolved, so a mount folder reached through a link (/mnt -> /data/mnt)
  // counts under the name it resolves to as well.
  const std::size_t spelled = rules.volume_mounts.size();
  for (std::size_t i = 0; i < spelled; ++i) {
    auto real = resolve_path(rules.volume_mounts[i]);
    // A link to the root would open the whole disk.
    if (real && parent_of(*real) && !same_path(*real, rules.volume_mounts[i])) {
      rules.volume_mounts.push_back(*real);
    }
  }
  return rules;
}

}  // namespace tessaro
