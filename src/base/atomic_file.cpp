#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "base/fd_write.hpp"
#include "base/system_error.hpp"

namespace tessaro {
namespace {

std::string random_suffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(kChars[pick(rng)]);
  return out;
}

// The temporary name: hidden, beside the target, unique. A target name close to the file
// system's limit of 255 bytes is shortened in the temporary name (at a character boundary), so
// any name the target may have can be written.
std::string temporary_name(const std::string& name) {
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kAdded = 1 + 1 + 8 + 4;  // "." name "." suffix ".tmp"
  std::size_t keep = std::min(name.size(), kNameMax - kAdded);
  // Never cut inside a UTF-8 sequence: back up over continuation bytes.
  while (keep > 0 && keep < name.size() &&
         (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + name.substr(0, keep) + "." + random_suffix() + ".tmp";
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

  // Created with no more access than the target has (the umask may only narrow it), and set to
  // exactly the target's bits before the first byte is written.
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder / temporary_name(name);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0 && errno != EEXIST) return fail(system_error_text(errno));
  }
  if (fd < 0) return fail(system_error_text(EEXIST));

  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(system_error_text(err));
  };

  if (keep_mode && ::fchmod(fd, mode) != 0) return abandon(errno);
  if (auto written = write_all(fd, bytes); !written) {
    ::close(fd);
    ::unlink(temp.c_str());
    return written;
  }
  if (::fsync(fd) != 0) return abandon(errno);
  if (written != nullptr && ::fstat(fd, written) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(system_error_text(err));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(system_error_text(err));
  }
  return sync_folder(folder);
}

}  // namespace tessaro
