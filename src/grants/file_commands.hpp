// The page's file access: every path is checked against the user's grants before anything on
// disk is touched.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "grants/vault.hpp"

namespace tessaro {

Result<std::string> read_text_file(const Vault& vault, std::string_view path);

// Replaces the whole file atomically: on failure the old content is still there. With `stamp`,
// it receives the file stamp (below) of the file this write put in place, taken from the
// write itself: a stamp asked for afterwards may already be that of another program's write.
Status write_text_file(const Vault& vault, std::string_view path, std::string_view contents,
                       std::string* stamp = nullptr);

// The same write with the contents (`size` bytes) written by `fill` into the new file in steps,
// for a text too large to hold whole: the same checks, limit and atomic replacement. When `fill`
// fails with `refusal` set, the message is that refusal as it is; otherwise it is a failed write.
Status write_text_file_streamed(const Vault& vault, std::string_view path, std::size_t size,
                                const std::function<Status(int fd, std::string& refusal)>& fill,
                                std::string* stamp = nullptr);

Status write_binary_file_base64(const Vault& vault, std::string_view path,
                                std::string_view data_base64);

// The permitted entries of a folder, as the system lists them (not sorted).
Result<std::vector<std::string>> list_directory(const Vault& vault, std::string_view path);

Result<bool> check_file_exists(const Vault& vault, std::string_view path);

inline constexpr std::string_view kChangedSinceMessage =
    "The file has changed since it was last written.";
inline constexpr std::string_view kNotAProjectMessage = "Only project files can be copied.";

// Copies the project file `from` to `to` (a project file or a backup of one) as a write of `to`
// would make it: the grant checks of a read of `from` and of a write of `to`, the project limit
// and the atomic replacement. The bytes go from file to file in steps, so a backup of a large
// project costs no copy of its text in memory. Refused with kChangedSinceMessage unless `from`
// still has the file stamp `stamp`: the caller knows what the file holds by that stamp alone.
Status copy_project_file(const Vault& vault, std::string_view from, std::string_view to,
                         std::string_view stamp);

// Whether the drive `path` lies on is connected: false only when the path lies below a volume
// (a folder in a mount folder such as /mnt or /media/<user>) whose root is absent, as a drive's
// folder is once it is unmounted. Asks no grant: the mount folders and the volumes' roots are
// listable to every page anyway.
bool volume_connected(const Vault& vault, std::string_view path);

Status delete_file(const Vault& vault, std::string_view path);

// A fingerprint of a readable file as it is now: size, modification time and the file's
// identity. Equal stamps mean the page need not read the file again to know what it holds
// (each write renames a new file into place). The change time is left out: the rename of a
// write changes it, so a write could not know its own stamp. Same policy and messages as a
// read.
Result<std::string> file_stamp(const Vault& vault, std::string_view path);

}  // namespace tessaro
