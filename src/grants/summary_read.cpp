#include "grants/summary_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "grants/file_io.hpp"
#include "grants/file_limits.hpp"
#include "grants/path_checks.hpp"
#include "grants/project_summary.hpp"

namespace tessaro {

namespace {

std::string read_failure(std::string_view why) {
  return "Failed to read file: " + std::string(why);
}

}  // namespace

Result<std::optional<Json>> read_project_summary(const Vault& vault, std::string_view path,
                                                 SummaryCache& cache) {
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) return fail(read_failure(system_error_text(errno)));
  // The limit of the file the path leads to, checked before the cache as a whole read does.
  const std::uint64_t limit = text_limit_for(resolved->native());
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    return fail(
        size_limit_message("read", static_cast<std::uint64_t>(st.st_size), limit_in_mb(limit)));
  }
  // Without blocking: a named pipe would wait for a writer; it is refused below.
  const int fd = ::open(resolved->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(read_failure(system_error_text(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return fail(read_failure(system_error_text(errno)));
  if (S_ISDIR(st.st_mode)) return fail(read_failure(system_error_text(EISDIR)));
  if (!S_ISREG(st.st_mode)) return fail(read_failure(kNotRegularFile));

  // The descriptor's file: one renamed over the path since the check is not the one looked up.
  const FileIdentity before = identity_of(st);
  if (auto known = cache.find(before)) return std::optional<Json>(std::move(*known));

  std::vector<char> buffer(std::size_t{1} << 20);
  std::uint64_t total = 0;
  auto summary = summarize_project([&]() -> Result<std::string_view> {
    while (true) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(read_failure(system_error_text(errno)));
      total += static_cast<std::uint64_t>(n);
      // Grown past the limit while it is read.
      if (total > limit) return fail(read_failure("file too large"));
      return std::string_view(buffer.data(), static_cast<std::size_t>(n));
    }
  });
  if (!summary) return summary;
  // Kept only when nothing changed the file while it was read.
  struct stat after {};
  if (*summary && ::fstat(fd, &after) == 0 && identity_of(after) == before) {
    cache.put(before, **summary);
  }
  return summary;
}

}  // namespace tessaro
