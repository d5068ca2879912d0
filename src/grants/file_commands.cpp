/*
 * Carries out file requests on disk for callers that hold only path strings. Reads, writes,
 * listings and deletion work on the path that validation against the vault returns, not on the one
 * given. Writes then pass the read-only and size checks, create missing parent folders and replace
 * the target atomically, in that order, so a refused request changes nothing on disk. The stamp
 * from a write or from file_stamp can be handed to copy_project_file, which copies only while the
 * source still matches it.
 */
#include "grants/file_commands.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/fd_write.hpp"
#include "grants/base64.hpp"
#include "grants/file_io.hpp"
#include "grants/file_limits.hpp"
#include "grants/path_checks.hpp"
#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The store is consulted only inside the callback, and just the yes or no leaves it.
bool refused_as_read_only(const Vault& vault, const fs::path& target) {
  return vault.with_store([&](const Store& store) { return read_only_refuses(store, target); });
}

// Stamps are compared as whole strings, so writes, file_stamp and copy_project_file must all build
// them here. The nanoseconds are not padded: 120 bytes modified 5 ns after second 1700000000 start
// with "120:1700000000.5:", followed by device and inode.
std::string stamp_of(const struct stat& st) {
  auto n = [](auto v) { return std::to_string(v); };
  return n(st.st_size) + ":" + n(st.st_mtim.tv_sec) + "." + n(st.st_mtim.tv_nsec) + ":" +
         n(st.st_dev) + ":" + n(st.st_ino);
}

// Expects a target that has already passed the grant, read-only and size checks, since it makes
// none itself. Folders created here stay even when the write then fails.
Status write_bytes(const fs::path& target, std::string_view bytes, std::string* stamp = nullptr) {
  std::error_code ec;
  if (auto parent = target.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail("Failed to create directory: " + ec.message());
  }
  struct stat st {};
  // The file's metadata is requested from the write itself, and only when the caller wants a
  // stamp.
  if (auto written = write_file_atomically(target, bytes, stamp ? &st : nullptr); !written) {
    return fail("Failed to write file: " + written.error());
  }
  if (stamp) *stamp = stamp_of(st);
  return ok();
}

// Copies `size` bytes of `in` from its start to `out`, failing when `in` ends early.
Status copy_bytes(int in, int out, std::uint64_t size) {
  std::vector<char> buffer(std::size_t{1} << 20);
  std::uint64_t done = 0;
  while (done < size) {
    // With 2.5 MiB to copy, the requests are for 1 MiB, 1 MiB and 0.5 MiB if each read is filled;
    // a short read just leads to another round. Bytes added to the source beyond `size` are not
    // copied.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    // pread takes its offset from `done`, so the copy does not depend on the descriptor's current
    // position.
    const ssize_t n = ::pread(in, buffer.data(), want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Failed to read file: " + system_error_text(errno));
    if (n == 0) return fail(std::string(kChangedSinceMessage));
    if (auto written = write_all(out, {buffer.data(), static_cast<std::size_t>(n)}); !written) {
      return written;
    }
    done += static_cast<std::uint64_t>(n);
  }
  return ok();
}

bool has_metadata(const fs::path& path) {
  // c_str() ends at the first NUL, so stat would otherwise be asked about a different, shorter
  // path.
  if (contains_nul(path)) return false;
  struct stat st {};
  // stat follows links, so a link whose target is gone counts as having no metadata, and so does
  // any other stat failure.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

Result<std::string> read_text_file(const Vault& vault, std::string_view path) {
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) {
    return fail("Failed to read file: " + system_error_text(errno));
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The limit of the file the path leads to: a link named like a project does not lift it.
  const std::uint64_t limit = text_limit_for(resolved->native());
  // Checked before reading so that the message can name the real size. The same limit goes to
  // read_whole_file as well, because the file may grow after this stat.
  if (size > limit) return fail(size_limit_message("read", size, limit_in_mb(limit)));
  auto text = read_whole_file(*resolved, limit);
  if (!text) return fail("Failed to read file: " + text.error());
  // Invalid bytes are refused rather than replaced: text altered on reading would damage the file
  // if it were saved back.
  if (!is_valid_utf8(*text)) return fail("Failed to read file: stream did not contain valid UTF-8");
  return text;
}

Status write_text_file(const Vault& vault, std::string_view path, std::string_view contents,
                       std::string* stamp) {
  auto target = validate_path_for_write(vault, path);
  if (!target) return fail(target.error());
  if (refused_as_read_only(vault, *target)) return fail(std::string(kReadOnlyMessage));
  // Counts bytes, not characters; contents of exactly the limit still pass.
  if (const std::uint64_t limit = text_limit_for(target->native()); contents.size() > limit) {
    return fail(size_limit_message("write", contents.size(), limit_in_mb(limit)));
  }
  return write_bytes(*target, contents, stamp);
}

// `size` serves the limit check before `fill` runs, so it must state what `fill` will really
// write.
Status write_text_file_streamed(const Vault& vault, std::string_view path, std::size_t size,
                                const std::function<Status(int fd, std::string& refusal)>& fill,
                                std::string* stamp) {
  auto target = validate_path_for_write(vault, path);
  if (!target) return fail(target.error());
  if (refused_as_read_only(vault, *target)) return fail(std::string(kReadOnlyMessage));
  if (const std::uint64_t limit = text_limit_for(target->native()); size > limit) {
    return fail(size_limit_message("write", size, limit_in_mb(limit)));
  }
  std::error_code ec;
  if (auto parent = target->parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail("Failed to create directory: " + ec.message());
  }
  // Declared outside the callback so that the text set by `fill` outlives the atomic write, which
  // hands back only its own error.
  std::string refusal;
  struct stat st {};
  auto written = write_file_atomically_with(
      *target, [&](int fd) { return fill(fd, refusal); }, stamp ? &st : nullptr);
  if (!written) {
    if (!refusal.empty()) return fail(std::move(refusal));
    return fail("Failed to write file: " + written.error());
  }
  if (stamp) *stamp = stamp_of(st);
  return ok();
}

Status write_binary_file_base64(const Vault& vault, std::string_view path,
                                std::string_view data_base64) {
  auto target = validate_path_for_write(vault, path);
  if (!target) return fail(target.error());
  if (refused_as_read_only(vault, *target)) return fail(std::string(kReadOnlyMessage));
  // Measured on the encoded text, so an oversized one is refused before it is decoded. The message
  // gives an estimate: 60000000 characters count as 45000000 bytes, shown as 43 MB.
  if (data_base64.size() > kBase64LimitChars) {
    return fail(size_limit_message("write", base64_estimated_bytes(data_base64.size()), 32));
  }
  // Decoding comes before write_bytes, so malformed text neither creates folders nor touches the
  // old file.
  auto bytes = decode_base64_strict(data_base64);
  if (!bytes) return fail("Failed to decode base64: " + bytes.error());
  return write_bytes(*target, *bytes);
}

Status copy_project_file(const Vault& vault, std::string_view from, std::string_view to,
                         std::string_view stamp) {
  auto source = validate_path_exists(vault, from);
  if (!source) return fail(source.error());
  auto target = validate_path_for_write(vault, to);
  if (!target) return fail(target.error());
  if (refused_as_read_only(vault, *target)) return fail(std::string(kReadOnlyMessage));
  // Both ends must qualify, since the copy runs under the larger project limit.
  if (!is_project_file_name(source->native()) || !is_project_file_name(target->native())) {
    return fail(std::string(kNotAProjectMessage));
  }
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before the regular-file check
  // below could refuse it.
  const int in = ::open(source->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return fail("Failed to read file: " + system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat st {};
  if (::fstat(in, &st) != 0) return fail("Failed to read file: " + system_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail("Failed to read file: " + std::string(kNotRegularFile));
  // The stamp of the opened file: a file renamed over the path afterwards is not the one copied.
  if (stamp_of(st) != stamp) return fail(std::string(kChangedSinceMessage));
  // Size and stamp come from the same fstat, so the length copied is that of the file the stamp
  // was matched against.
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kProjectLimitBytes) {
    return fail(size_limit_message("write", size, limit_in_mb(kProjectLimitBytes)));
  }
  std::error_code ec;
  if (auto parent = target->parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail("Failed to create directory: " + ec.message());
  }
  // Remembers what copy_bytes reported, so that its message, such as kChangedSinceMessage, can be
  // told from a failure of the steps around it and returned without a prefix.
  std::string copy_failure;
  auto written = write_file_atomically_with(*target, [&](int out) -> Status {
    auto copied = copy_bytes(in, out, size);
    if (!copied) copy_failure = copied.error();
    return copied;
  });
  if (!written) {
    // A failure of the source keeps its own message; one of the target is a failed write.
    if (!copy_failure.empty() && copy_failure == written.error()) return written;
    return fail("Failed to write file: " + written.error());
  }
  return ok();
}

Result<std::vector<std::string>> list_directory(const Vault& vault, std::string_view path) {
  auto folder = validate_path_exists(vault, path);
  if (!folder) return fail(folder.error());
  DIR* dir = ::opendir(folder->c_str());
  if (!dir) return fail("Failed to read directory: " + system_error_text(errno));
  std::vector<std::string> out;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;  // the end, or an error the listing skips like any failed entry
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    fs::path full = *folder / std::string(name);
    // Entries that are not permitted are left out silently, so an empty result does not prove an
    // empty folder. The others are returned as full paths.
    if (vault.permits(full)) out.push_back(path_text(full));
  }
  ::closedir(dir);
  return out;
}

// A path that exists must pass the check for existing paths, and a missing one the check for
// writing. "false" is therefore given only for a path that passed one of them; otherwise the
// caller gets the error.
Result<bool> check_file_exists(const Vault& vault, std::string_view path) {
  if (has_metadata(fs::path(std::string(path)))) {
    auto resolved = validate_path_exists(vault, path);
    if (!resolved) return fail(resolved.error());
    // Asked again on the validated path, so a file that vanished in the meantime gives false.
    return has_metadata(*resolved);
  }
  auto target = validate_path_for_write(vault, path);
  if (!target) return fail(target.error());
  return false;
}

Result<std::string> file_stamp(const Vault& vault, std::string_view path) {
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) {
    return fail("Failed to read file: " + system_error_text(errno));
  }
  return stamp_of(st);
}

// On Linux, /mnt/disk/a.tessaro has the root /mnt/disk, and the answer is false when that folder
// is absent. /mnt/disk itself lies below no root and gives true.
bool volume_connected(const Vault& vault, std::string_view path) {
  const fs::path spelled{std::string(path)};
  if (contains_nul(spelled) || !spelled.is_absolute()) return true;
  const auto root = vault.folder_rules().volume_root_of(spelled);
  if (!root) return true;
  struct stat st {};
  if (::stat(root->c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Only a missing root counts as disconnected; other errors, such as denied access, do not prove
  // that the drive is gone.
  return errno != ENOENT && errno != ENOTDIR;
}

Status delete_file(const Vault& vault, std::string_view path) {
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  if (refused_as_read_only(vault, *resolved)) return fail(std::string(kReadOnlyMessage));
  // unlink does not remove folders; for one, the system's error is returned.
  if (::unlink(resolved->c_str()) != 0) {
    return fail("Failed to delete file: " + system_error_text(errno));
  }
  return ok();
}

}  // namespace tessaro
