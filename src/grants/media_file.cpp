/*
 * Opens a media file the page may read and works out which of its bytes a Range header asks for.
 * open_granted_media sends the path through the policy check, opens the resolved path and returns
 * either a MediaFile, which owns the descriptor, or a refusal with an HTTP status. choose_range
 * touches no file: it works from the header text and a size, and MediaFile carries the size read
 * at opening.
 */
#include "grants/media_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "base/system_error.hpp"
#include "grants/path_checks.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Accepts digits only, with no sign or blanks. A number too large for 64 bits gives nothing, which
// makes choose_range ignore the header rather than call it unsatisfiable.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

RangeChoice choose_range(std::string_view header, std::uint64_t size) {
  // The test for size 0 keeps size - 1 from wrapping round to the largest 64-bit number.
  const RangeChoice whole{RangeKind::whole, {0, size == 0 ? 0 : size - 1}};
  header = trim(header);
  const auto equals = header.find('=');
  if (equals == std::string_view::npos) return whole;
  if (!equals_ignoring_case(trim(header.substr(0, equals)), "bytes")) return whole;
  const std::string_view spec = trim(header.substr(equals + 1));
  if (spec.find(',') != std::string_view::npos) return whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view first_text = trim(spec.substr(0, dash));
  const std::string_view last_text = trim(spec.substr(dash + 1));
  if (first_text.empty()) {
    // A suffix: the last N bytes.
    auto suffix = parse_number(last_text);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return {RangeKind::unsatisfiable, {}};
    // For 1000 bytes, "bytes=-500" gives 500 to 999; "bytes=-5000" is cut to the whole length and
    // gives 0 to 999, still as a partial range.
    const std::uint64_t count = *suffix < size ? *suffix : size;
    return {RangeKind::partial, {size - count, size - 1}};
  }
  auto first = parse_number(first_text);
  if (!first) return whole;
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    auto asked = parse_number(last_text);
    // A reversed range is malformed and is sorted out before the comparison with the size: for
    // 1000 bytes, "bytes=2000-1500" yields the whole file, while "bytes=2000-2500" is
    // unsatisfiable.
    if (!asked || *asked < *first) return whole;
    if (*asked < last) last = *asked;
  }
  // This also catches every start in an empty file, so first never exceeds last below. For 1000
  // bytes, "bytes=900-5000" becomes 900 to 999.
  if (*first >= size) return {RangeKind::unsatisfiable, {}};
  return {RangeKind::partial, {*first, last}};
}

// Goes by the name alone, never the content; CLIP.MP4 counts as .mp4.
std::string_view media_content_type(const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == ".mp4" || ext == ".m4v") return "video/mp4";
  if (ext == ".mov") return "video/quicktime";
  if (ext == ".webm") return "video/webm";
  if (ext == ".mkv") return "video/x-matroska";
  if (ext == ".avi") return "video/x-msvideo";
  if (ext == ".mxf") return "application/mxf";
  if (ext == ".m4a") return "audio/mp4";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".aac") return "audio/aac";
  if (ext == ".flac") return "audio/flac";
  if (ext == ".ogg" || ext == ".oga") return "audio/ogg";
  return "application/octet-stream";
}

MediaFile::MediaFile(int fd, std::uint64_t size, std::string content_type)
    : fd_(fd), size_(size), content_type_(std::move(content_type)) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
MediaFile::MediaFile(MediaFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      content_type_(std::move(other.content_type_)) {}

MediaFile& MediaFile::operator=(MediaFile&& other) noexcept {
  // Without this test, a self-move would close the descriptor the object is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    content_type_ = std::move(other.content_type_);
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
    // Only a path that does not exist (or cannot be reached) fails before the policy speaks.
    const bool missing = resolved.error().starts_with(kValidationFailedPrefix);
    return {std::nullopt, {missing ? 404 : 403, std::move(resolved.error())}};
  }
  // The resolved path holds no links; refusing one here keeps a link swapped in after the
  // check from leading the read elsewhere.
  const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Saved at once, since later calls may overwrite errno. ENOENT here means the file vanished
    // after the check.
    const int error = errno;
    return {std::nullopt,
            {error == ENOENT ? 404 : 403, "Failed to read file: " + system_error_text(error)}};
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so type and size belong to the file that will be read.
  // A folder can be opened read-only and is turned away here. No MediaFile owns the descriptor
  // yet, so it is closed by hand.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {std::nullopt, {403, denied()}};
  }
  // The empty refusal still carries its default status 403, so success must be told by file being
  // set.
  return {MediaFile(fd, static_cast<std::uint64_t>(st.st_size),
                    std::string(media_content_type(*resolved))),
          {}};
}

}  // namespace tessaro
