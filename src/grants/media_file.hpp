// Granted media files read in byte ranges for the page's media player: the same path policy as
// every file read, a range header read the way HTTP servers read it, and the file opened once
// so the bytes served are those of the file that was checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "grants/vault.hpp"

namespace tessaro {

// Bytes `first` to `last` of a file, both included.
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t length() const { return last - first + 1; }
};

enum class RangeKind {
  whole,          // no usable range asked for: the whole file (200)
  partial,        // one satisfiable range (206)
  unsatisfiable,  // a well-formed range that lies beyond the end (416)
};

struct RangeChoice {
  RangeKind kind = RangeKind::whole;
  ByteRange range;
};

// Reads a Range header ("bytes=0-", "bytes=100-199", "bytes=-500") against a file of `size`
// bytes. A header that is absent, malformed, of another unit or asks for several ranges is
// ignored (the whole file), as HTTP allows; a range starting at or after the end cannot be met.
RangeChoice choose_range(std::string_view header, std::uint64_t size);

// The media type a player needs to pick its demuxer, by file extension; never a type a page
// could run ("application/octet-stream" for anything unknown).
std::string_view media_content_type(const std::filesystem::path& path);

// An open granted media file. Owns the descriptor.
class MediaFile {
 public:
  MediaFile(int fd, std::uint64_t size, std::string content_type);
  MediaFile(MediaFile&& other) noexcept;
  MediaFile& operator=(MediaFile&& other) noexcept;
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;
  ~MediaFile();

  // Hands the descriptor over; the object no longer closes it.
  int release();
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  const std::string& content_type() const { return content_type_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string content_type_;
};

// Why a media file could not be opened, with the HTTP status that says so.
struct MediaRefusal {
  int status = 403;
  std::string message;
};

// Opens `path_text` for reading when the path policy lets the page read it (as read_text_file
// does) and it is a regular file. A missing file answers 404 with the policy's own message; a
// path the user never granted, or one outside the home folder, 403 with the denial texts.
struct OpenedMedia {
  std::optional<MediaFile> file;
  MediaRefusal refusal;
};
OpenedMedia open_granted_media(const Vault& vault, std::string_view path_text);

}  // namespace tessaro
