// Whole-file reads without intermediate copies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/system_error.hpp"  // system_error_text, part of this header's interface

namespace tessaro {

// The file's bytes in one string, read in place. Fails with the system's error text, with
// "file too large" when the file grows beyond `max_bytes` while it is read, and with "not a
// regular file" for a pipe, socket or device (whose reads could wait for ever or never end).
inline constexpr std::string_view kNotRegularFile = "not a regular file";

Result<std::string> read_whole_file(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = UINT64_MAX);

}  // namespace tessaro
