// Where the application keeps its data and finds its companions on this OS.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace tessaro::platform {

// The per-user data folder of the bundle identifier (not created, not resolved).
Result<std::filesystem::path> app_data_folder();

// Where the application keeps its log and other state of this user (the XDG state folder of the
// bundle identifier; not created, not resolved).
Result<std::filesystem::path> app_state_folder();

// Where the application keeps what it can make again, such as cuts of media (the XDG cache folder
// of the bundle identifier; not created, not resolved).
Result<std::filesystem::path> app_cache_folder();

// The user's Downloads folder.
Result<std::filesystem::path> downloads_folder();

// The user's own folders as the desktop names them (Documents, Downloads, Videos, ... in the
// user's language), resolved; those that are unset or missing are left out.
std::vector<std::filesystem::path> user_special_folders();

// Where programs keep their settings and data for this user, resolved; missing ones left out.
std::vector<std::filesystem::path> user_settings_folders();

// The user's login name (empty when the system knows none).
std::string user_login_name();

// The folder that holds the running executable.
Result<std::filesystem::path> executable_folder();

}  // namespace tessaro::platform
