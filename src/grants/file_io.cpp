#include "grants/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tessaro {

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  // Opening a named pipe for reading waits for a writer; without blocking it opens at once and
  // is refused below. Regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(system_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(system_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(std::string(kNotRegularFile));
  std::uint64_t expected = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (expected > max_bytes) expected = max_bytes;

  std::string data;
  data.resize(static_cast<std::size_t>(expected));
  std::size_t filled = 0;
  while (true) {
    if (filled == data.size()) {
      // The file may be longer than its size said (it grew, or the system reports no size for
      // it). A one-byte read tells first: growing the buffer copies all that was read into one
      // twice its size, which for a file read whole at its size would double the memory.
      char probe;
      ssize_t n;
      do n = ::read(fd, &probe, 1);
      while (n < 0 && errno == EINTR);
      if (n < 0) return fail(system_error_text(errno));
      if (n == 0) break;
      // Go on in steps, without passing the limit.
      if (data.size() >= max_bytes) return fail("file too large");
      const std::uint64_t grow =
          std::min<std::uint64_t>(64 * 1024, max_bytes - static_cast<std::uint64_t>(data.size()));
      data.resize(data.size() + static_cast<std::size_t>(grow));
      data[filled++] = probe;
      continue;
    }
    const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  data.resize(filled);
  return data;
}

}  // namespace tessaro
