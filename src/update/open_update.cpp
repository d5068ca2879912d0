/*
 * Opens the waiting disk image through the system's opener. The path is taken out of the slot
 * before it is checked, so after a failure here a second call finds nothing until another path is
 * put.
 */
#include "update/open_update.hpp"

#include <system_error>

namespace tessaro {

std::string file_uri(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned, so bytes above 0x7f give a table index from 0 to 15 below; a space (0x20) becomes
  // "%20".
  for (const unsigned char c : path.string()) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0f];
    }
  }
  return uri;
}

Status open_downloaded_update(PendingOpen& pending, platform::Opener& opener) {
  const auto path = pending.take();
  if (!path) return fail("No verified download is waiting to be opened");
  // Not following a link: only the file that was verified and moved there may be opened.
  std::error_code error;
  // On an error symlink_status gives a status that is not a regular file, so `error` needs no
  // separate look.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*path, error))) {
    return fail("The verified download is no longer where it was left");
  }
  if (auto opened = opener.open_uri(file_uri(*path)); !opened) {
    return fail("Failed to open the download: " + opened.error());
  }
  return ok();
}

}  // namespace tessaro
