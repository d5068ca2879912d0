#include "grants/outside_open.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "base/system_error.hpp"
#include "base/utf8.hpp"
#include "grants/path_parts.hpp"
#include "grants/registry.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProjectExtension = ".tessaro";

// The file managers' association is by the name, which they match without regard to case.
bool named_as_project(const std::string& name) {
  if (name.size() <= kProjectExtension.size()) return false;
  const std::string_view tail =
      std::string_view(name).substr(name.size() - kProjectExtension.size());
  return std::equal(tail.begin(), tail.end(), kProjectExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// Readable and a regular file, checked on what was opened: a folder, a device or a pipe named
// like a project is refused without reading from it (non-blocking, so a pipe cannot hang).
Status readable_regular_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return fail("The project file could not be read: " + system_error_text(errno));
  }
  struct stat info {};
  const int stat_result = ::fstat(fd, &info);
  const int stat_errno = errno;
  ::close(fd);
  if (stat_result != 0) {
    return fail("The project file could not be read: " + system_error_text(stat_errno));
  }
  if (!S_ISREG(info.st_mode)) return fail("The project file could not be read: not a file");
  return ok();
}

}  // namespace

OutsideOpen admit_outside_project(Vault& vault, const fs::path& path) {
  OutsideOpen out{path_text(path), std::nullopt};
  const auto refuse = [&out](std::string message) {
    out.error = std::move(message);
    return out;
  };
  const std::string name = last_name(path).value_or(std::string());
  if (!path.is_absolute() || contains_nul(path) || !named_as_project(name)) {
    return refuse("Not a Tessaro project file: " + (name.empty() ? out.path : lossy_utf8(name)));
  }
  if (auto readable = readable_regular_file(path); !readable) return refuse(readable.error());
  if (auto granted = grant_capable(vault, path, false, false); !granted) {
    return refuse(granted.error());
  }
  if (auto listed = registry_add(vault, out.path); !listed) return refuse(listed.error());
  return out;
}

void OutsideOpens::add(std::vector<OutsideOpen> opens) {
  std::lock_guard lock(mutex_);
  for (OutsideOpen& open : opens) waiting_.push_back(std::move(open));
}

std::vector<OutsideOpen> OutsideOpens::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(waiting_, {});
}

}  // namespace tessaro
