#include "base/fd_write.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/system_error.hpp"

namespace tessaro {

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_error_text(errno));
    // Retrying a write that took nothing would spin for ever.
    if (n == 0) return fail("the file accepted no bytes");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

}  // namespace tessaro
