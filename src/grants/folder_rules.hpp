// Which folders of the home folder are too broad or too private to grant as a whole. The rules
// differ by OS (macOS keeps settings in ~/Library, Linux in dot-folders and the XDG folders), so
// each OS has its table in folder_rules.cpp; everything machine-specific comes in as values,
// which keeps the rules testable without the machine they describe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// What the machine says about the user's folders, looked up once at start.
struct UserFolders {
  // The user's own folders (on Linux the XDG user directories: Documents, Downloads, ... under
  // whatever name the user's language gives them), resolved.
  std::vector<std::filesystem::path> special;
  // Where programs keep settings and data (on Linux the XDG config, data, state and cache
  // folders), resolved.
  std::vector<std::filesystem::path> settings;
  // The user's login name: drives mount in per-user folders (/media/<user> on Linux). Empty
  // when unknown, which leaves those folders out.
  std::string login_name;
};

struct FolderRules {
  // HOME as the environment gave it, and its resolved form when that differs (a home folder
  // reached through a symbolic link): resolved paths must be compared against the latter.
  std::filesystem::path home;
  std::optional<std::filesystem::path> resolved_home;
  // Listable, never granted with everything below them.
  std::vector<std::filesystem::path> user_folders;
  // Neither these nor anything below them is granted as a tree.
  std::vector<std::filesystem::path> private_folders;
  // Whether every folder directly in home whose name starts with "." is private too.
  bool hidden_top_level_private = false;
  // Where the system mounts drives and other volumes (each under every spelling that leads to
  // it). Each volume is a folder directly inside one of them. The mount folders and the volumes'
  // own roots are listable only, like the user folders; below a volume's root the rules of home
  // apply, since editors keep footage and projects on external drives.
  std::vector<std::filesystem::path> volume_mounts;

  // Whether `path` is the home folder or below it, under either spelling.
  bool inside_home(const std::filesystem::path& path) const;
  bool is_home(const std::filesystem::path& path) const;
  // Whether `path` is a mount folder or lies below one.
  bool inside_volumes(const std::filesystem::path& path) const;
  // Whether `path` is a mount folder or a volume's root.
  bool is_volume_listing_folder(const std::filesystem::path& path) const;
  // The root of the volume that `path` lies below (the folder directly inside a mount folder),
  // or none for a path that is not below a volume's root. Taken from the spelling alone.
  std::optional<std::filesystem::path> volume_root_of(const std::filesystem::path& path) const;
  // Whether the grants may make `path` reachable at all: home and the mounted volumes.
  bool inside_reachable_area(const std::filesystem::path& path) const;
};

enum class FolderRulesOs { linux_desktop, macos };

// The rules of `os` for this home; `resolved_home` is HOME resolved (none when it cannot be).
FolderRules folder_rules_for(FolderRulesOs os, const std::filesystem::path& home,
                             const std::optional<std::filesystem::path>& resolved_home,
                             const UserFolders& folders);

// The OS this build runs on.
FolderRulesOs host_folder_rules_os();

// The rules of this OS, resolving HOME itself. Used where no machine lookup was made (tests, and
// the migration of an old store file before the vault exists).
FolderRules host_folder_rules(const std::filesystem::path& home, const UserFolders& folders = {});

}  // namespace tessaro
