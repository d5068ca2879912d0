// Whole-file replacement that never leaves a half-written target behind.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace tessaro {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames it
// over `target`. An existing target keeps its permission bits. On failure the target is unchanged,
// the temporary file is removed, and the message is the system's error text.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tessaro
