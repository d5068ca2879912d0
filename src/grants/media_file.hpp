// Granted media files opened for the page's previews: the same path policy as every file read,
// and the file opened once so what is cut is the file that was checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grants/vault.hpp"

namespace tessaro {

// An open granted media file. Owns the descriptor.
class MediaFile {
 public:
  MediaFile(int fd, std::uint64_t size);
  MediaFile(MediaFile&& other) noexcept;
  MediaFile& operator=(MediaFile&& other) noexcept;
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;
  ~MediaFile();

  // Hands the descriptor over; the object no longer closes it.
  int release();
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Why a media file could not be opened, with the HTTP status that says so.
struct MediaRefusal {
  int status = 403;
  std::string message;
};

// Opens `path_text` for reading when the path policy lets the page read it (as read_text_file
// does) and it is a regular file. A file the page may read that is gone answers 404 with the
// policy's own message; every other path it may not read answers 403 with the one denial text,
// whether or not anything is there.
struct OpenedMedia {
  std::optional<MediaFile> file;
  MediaRefusal refusal;
};
OpenedMedia open_granted_media(const Vault& vault, std::string_view path_text);

}  // namespace tessaro
