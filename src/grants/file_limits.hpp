// Size limits of the file commands and the message that names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro {

inline constexpr std::uint64_t kTextLimitBytes = 134217728;   // 128 MB
inline constexpr std::uint64_t kBase64LimitChars = 44739240;  // about 32 MB decoded
// Project files and their backups: the application's own files, which grow with every interview
// hour (about 4 MB each), so a limit meant for arbitrary text would lock editors out of them.
inline constexpr std::uint64_t kProjectLimitBytes = 2147483648;  // 2 GiB

// Whether the file named at the end of `path` is a project file (".tessaro") or a backup of one
// (".tessaro.bak").
bool is_project_file_name(std::string_view path);

// The text limit of reads and writes of `path`: the project limit for project files and their
// backups, the text limit for everything else.
inline std::uint64_t text_limit_for(std::string_view path) {
  return is_project_file_name(path) ? kProjectLimitBytes : kTextLimitBytes;
}

// A limit in MB as the size-limit message names it.
inline int limit_in_mb(std::uint64_t limit) { return static_cast<int>(limit / 1048576); }

// "Refusing to <verb> <size> MB: the limit is <limit> MB. ..." with the size in MB rounded to
// the nearest whole number, ties to even.
std::string size_limit_message(std::string_view verb, std::uint64_t bytes, int limit_mb);

// The decoded size a Base64 text of `chars` characters is taken to have.
inline std::uint64_t base64_estimated_bytes(std::uint64_t chars) { return chars / 4 * 3; }

}  // namespace tessaro
