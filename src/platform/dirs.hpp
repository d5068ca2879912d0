// Where the application keeps its data and finds its companions on this OS.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace tessaro::platform {

// The per-user data folder of the bundle identifier (not created, not resolved).
Result<std::filesystem::path> app_data_folder();

// The user's Downloads folder.
Result<std::filesystem::path> downloads_folder();

// The folder that holds the running executable.
Result<std::filesystem::path> executable_folder();

}  // namespace tessaro::platform
