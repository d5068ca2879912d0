#include "grants/media_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/system_error.hpp"
#include "grants/path_checks.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

MediaFile::MediaFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

MediaFile::MediaFile(MediaFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

MediaFile& MediaFile::operator=(MediaFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

MediaFile::~MediaFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Afterwards the caller must close the descriptor; size and content type stay readable here.
int MediaFile::release() { return std::exchange(fd_, -1); }

OpenedMedia open_granted_media(const Vault& vault, std::string_view path_text) {
  auto resolved = validate_path_exists(vault, path_text);
  if (!resolved) {
    // Every refusal reads the same, so the page cannot learn what exists where it may not read;
    // only a file it may read that is gone says so.
    if (granted_but_gone(vault, path_text)) {
      return {std::nullopt, {404, std::move(resolved.error())}};
    }
    return {std::nullopt, {403, denied()}};
  }
  // The resolved path holds no links; refusing one here keeps a link swapped in after the
  // check from leading the read elsewhere. A pipe or device in a granted folder is opened
  // without waiting for a writer, then refused below, so it never holds a preview worker.
  const int fd =
      ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return {std::nullopt,
            {error == ENOENT ? 404 : 403, "Failed to read file: " + system_error_text(error)}};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {std::nullopt, {403, denied()}};
  }
  return {MediaFile(fd, static_cast<std::uint64_t>(st.st_size)), {}};
}

}  // namespace tessaro
