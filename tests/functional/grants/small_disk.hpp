// A small file system of its own (tmpfs with a size), mounted for one test, that the test can
// fill to the last byte and free again. Mounting needs root (the test command runs as root);
// where it is not allowed, `mounted()` is false and the test skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessaro::testing {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
    std::filesystem::create_directories(at_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tessaro-test", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_; }

  // Takes every free byte but about `spare` (the file system counts whole pages) with a file
  // of its own.
  void fill(std::size_t spare = 0) {
    const auto filler = at_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(64 * 1024, 'f');
    std::size_t size = 0;
    for (;;) {
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n <= 0) break;
      size += static_cast<std::size_t>(n);
    }
    if (spare > 0) (void)::ftruncate(fd, static_cast<off_t>(size > spare ? size - spare : 0));
    ::close(fd);
  }

  void free() {
    std::error_code ec;
    std::filesystem::remove(at_ / "filler", ec);
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace tessaro::testing
