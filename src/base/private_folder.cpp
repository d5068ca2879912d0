#include "base/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace tessaro {

void create_private_folders(const std::filesystem::path& folder, std::error_code& ec) {
  ec.clear();
  std::vector<std::filesystem::path> missing;
  for (auto at = folder; !at.empty(); at = at.parent_path()) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) break;
    if (errno != ENOENT) {
      ec.assign(errno, std::generic_category());
      return;
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Made with no access for others from the start, so nothing can be opened in it meanwhile.
    if (::mkdir(it->c_str(), S_IRWXU) != 0 && errno != EEXIST) {
      ec.assign(errno, std::generic_category());
      return;
    }
  }
  if (!std::filesystem::is_directory(folder, ec) && !ec) {
    ec = std::make_error_code(std::errc::not_a_directory);
  }
}

}  // namespace tessaro
