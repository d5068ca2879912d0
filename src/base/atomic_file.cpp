#include "base/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <string_view>

#include "base/fd_write.hpp"
#include "base/system_error.hpp"

namespace tessaro {
namespace {

constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string random_suffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  std::string out;
  for (std::size_t i = 0; i < kSuffixLength; ++i) out.push_back(kChars[pick(rng)]);
  return out;
}

// The temporary name: hidden, beside the target, unique. A target name close to the file
// system's limit of 255 bytes is shortened in the temporary name (at a character boundary), so
// any name the target may have can be written. This is the part before the random suffix.
std::string temporary_start(const std::string& name) {
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kAdded = 1 + 1 + kSuffixLength + kTemporaryEnd.size();
  std::size_t keep = std::min(name.size(), kNameMax - kAdded);
  // Never cut inside a UTF-8 sequence: back up over continuation bytes.
  while (keep > 0 && keep < name.size() &&
         (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + name.substr(0, keep) + ".";
}

std::string temporary_name(const std::string& name) {
  return temporary_start(name) + random_suffix() + std::string(kTemporaryEnd);
}

// Whether `entry` has the form of a temporary name of `name`, whichever suffix it drew.
bool is_temporary_of(std::string_view entry, const std::string& start) {
  if (entry.size() != start.size() + kSuffixLength + kTemporaryEnd.size()) return false;
  if (!entry.starts_with(start) || !entry.ends_with(kTemporaryEnd)) return false;
  const std::string_view suffix = entry.substr(start.size(), kSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// A writer holds a lock on its temporary file from just after creating it until it is renamed
// into place; a temporary nobody holds was left by a writer that died (a crash, a kill, a lost
// power supply). Those of this target are removed before the next write of it, so that killed
// saves of a large project do not fill its folder. Best effort: a temporary that cannot be
// opened or removed is left alone, and the write goes on.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& name) {
  const std::string start = temporary_start(name);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temporary_of(entry->d_name, start)) continue;
    struct stat named {};
    if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
      continue;
    }
    // The writer needed write access to the target, not always read access to its own file.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(dir_fd, entry->d_name, O_WRONLY | kFlags);
    if (fd < 0) continue;
    struct stat held {};
    // Still the same regular file under that name once locked: only then is it the stale one.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Makes the rename durable. A file system that cannot sync folders at all says so with EINVAL;
// every other failure means the new name may not survive a crash, and is reported.
Status sync_folder(const std::filesystem::path& folder) {
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail(system_error_text(errno));
  int err = 0;
  if (::fsync(dir_fd) != 0 && errno != EINVAL) err = errno;
  ::close(dir_fd);
  if (err != 0) return fail(system_error_text(err));
  return ok();
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             struct stat* written) {
  return write_file_atomically_with(
      target, [bytes](int fd) { return write_all(fd, bytes); }, written);
}

Status write_file_atomically_with(const std::filesystem::path& target,
                                  const std::function<Status(int fd)>& fill, struct stat* written) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string name = target.filename().string();

  // Replacing a file goes through its folder, which would let us replace a file we may not
  // write; an existing target must be writable itself, as for a write in place.
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return fail(system_error_text(errno));
    }
    mode = st.st_mode & 07777;
    keep_mode = true;
  }

  remove_stale_temporaries(folder, name);
  // Created with no more access than the target has (the umask may only narrow it), and set to
  // exactly the target's bits before the first byte is written.
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder / temporary_name(name);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0 && errno != EEXIST) return fail(system_error_text(errno));
    if (fd < 0) continue;
    // Between its creation and this lock another writer of the target may have taken the file
    // for a stale one and removed it: then a new name is drawn. Where the file system has no
    // such locks, no writer can take the file for a stale one either.
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat held {};
    if (locked == 0 && ::fstat(fd, &held) == 0 && held.st_nlink == 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return fail(system_error_text(EEXIST));

  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(system_error_text(err));
  };

  if (keep_mode && ::fchmod(fd, mode) != 0) return abandon(errno);
  if (auto filled = fill(fd); !filled) {
    ::close(fd);
    ::unlink(temp.c_str());
    return filled;
  }
  if (::fsync(fd) != 0) return abandon(errno);
  if (written != nullptr && ::fstat(fd, written) != 0) return abandon(errno);
  // Renamed while still open, so the lock keeps the temporary from being taken for a stale one
  // until it has its final name. The bytes are on the disk already: a later failure to close
  // loses nothing.
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
  ::close(fd);
  return sync_folder(folder);
}

}  // namespace tessaro
