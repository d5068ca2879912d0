// Folders of the application's own data: the grants, the summaries of the editor's projects,
// the settings of the servers on this machine and the log name what the editor works on.
#pragma once

#include <filesystem>
#include <system_error>

namespace tessaro {

// Creates `folder` and any missing folder above it, each one it creates readable by this user
// alone (folders already there keep their permissions). `ec` is set on failure, as by
// std::filesystem::create_directories, whose other rules it follows.
void create_private_folders(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace tessaro
