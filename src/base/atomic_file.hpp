// Whole-file replacement that never leaves a half-written target behind.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.hpp"

namespace tessaro {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames it
// over `target`, then flushes the folder. An existing target must be writable by this user (else
// the system's "Permission denied") and keeps its permission bits, which the temporary file has
// before its first byte. On failure the target is unchanged, the temporary file is removed, and
// the message is the system's error text; a failed flush of the folder is reported too, with
// the new content already in place. With `written`, it receives the status of the file as it
// was renamed into place (its size, modification time and identity stay so until something
// else changes the file). Temporary files of the same target that no live writer holds (left
// by a writer that was killed or crashed) are removed first; nothing else in the folder is.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             struct stat* written = nullptr);

// The same, with the new content written by `fill` into the temporary file's descriptor (for
// content streamed from another file rather than held in memory). A failure of `fill` is
// reported as its message.
Status write_file_atomically_with(const std::filesystem::path& target,
                                  const std::function<Status(int fd)>& fill,
                                  struct stat* written = nullptr);

}  // namespace tessaro
