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
};

// macOS: the folders Finder shows in home; ~/Library holds every application's settings.
constexpr std::array<std::string_view, 8> kMacUserFolders = {
    "Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public", "Sites"};
constexpr std::array<std::string_view, 1> kMacPrivateFolders = {"Library"};

// Linux: the English names of the XDG user directories, which stand even when the user's
// locale renamed them (a machine may hold both); the translated names come from the machine.
// Settings live in dot-folders (~/.config, ~/.local, ~/.ssh, ~/.gnupg, ...), all of them
// private, plus wherever the XDG variables moved the settings folders.
constexpr std::array<std::string_view, 8> kLinuxUserFolders = {
    "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"};

OsTable table_of(FolderRulesOs os) {
  switch (os) {
    case FolderRulesOs::macos:
      return {kMacUserFolders, kMacPrivateFolders, false};
    case FolderRulesOs::linux_desktop:
      break;
  }
  return {kLinuxUserFolders, {}, true};
}

}  // namespace

bool FolderRules::inside_home(const fs::path& path) const {
  return path_starts_with(path, home) || (resolved_home && path_starts_with(path, *resolved_home));
}

bool FolderRules::is_home(const fs::path& path) const {
  return same_path(path, home) || (resolved_home && same_path(path, *resolved_home));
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
  return folder_rules_for(host_folder_rules_os(), home, resolved, folders);
}

}  // namespace tessaro
