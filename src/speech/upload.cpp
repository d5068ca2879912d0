#include "speech/upload.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <system_error>

#include "base/system_error.hpp"
#include "grants/path_checks.hpp"
#include "speech/assemblyai_api.hpp"
#include "speech/extraction.hpp"
#include "speech/media_rules.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The key goes into a header as it is; a line break in it would split the request.
Status check_key_header(std::string_view key, std::string_view label) {
  if (valid_header_value(key)) return ok();
  return fail(std::string(label) +
              " request failed: the value of header authorization contains a control character");
}

Result<std::string> upload_open_file(HttpClient& http, std::string_view key, int fd) {
  HttpBodyReader reader = [fd](std::span<char> buffer) -> Result<std::size_t> {
    const std::size_t want = std::min(buffer.size(), HttpClient::kUploadPieceLimit);
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), want);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return fail("reading the file failed: " + system_error_text(errno));
    }
  };
  auto response = http.send(build_upload_request(key, std::move(reader)));
  if (!response) return fail("Upload request failed: " + response.error());
  return read_upload_answer(*response);
}

}  // namespace

Result<std::string> upload_file(HttpClient& http, std::string_view key, const fs::path& file) {
  if (auto header = check_key_header(key, "Upload"); !header) return fail(header.error());
  ReadOnlyFile source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.fd() < 0) return fail("Failed to open file for upload: " + system_error_text(errno));
  return upload_open_file(http, key, source.fd());
}

Result<std::string> extract_and_upload(const Vault& vault, const KeyStore& keys, HttpClient& http,
                                       std::string_view file_path, const ExtractionSetup& setup) {
  auto key = assemblyai_key(keys);
  if (!key) return fail(key.error());

  auto path = validate_path_exists(vault, file_path);
  if (!path) return fail(path.error());
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return fail("Path is not a regular file");
  // Opened once: ffmpeg and the upload read the file that was checked, even when another is
  // renamed over its path meanwhile. The resolved path holds no link, so one swapped in is
  // refused, and a pipe swapped in cannot hold the open up.
  ReadOnlyFile source(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (source.fd() < 0) return fail("Failed to open file for upload: " + system_error_text(errno));
  struct stat st {};
  if (::fstat(source.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail("Path is not a regular file");
  }
  // Refused before ffmpeg spends minutes on a file that could never be sent.
  if (auto header = check_key_header(*key, "Upload"); !header) return fail(header.error());

  if (!is_video_file(*path)) return upload_open_file(http, *key, source.fd());

  auto ffmpeg = setup.ffmpeg_candidates.empty() ? resolve_ffmpeg_path()
                                                : resolve_ffmpeg_path(setup.ffmpeg_candidates);
  if (!ffmpeg) return fail(ffmpeg.error());

  fs::path temp_folder = setup.temp_folder;
  if (temp_folder.empty()) {
    auto system = system_temp_folder();
    if (!system) return fail("Failed to create temp file: " + system.error());
    temp_folder = std::move(*system);
  }
  auto wav = TempAudioFile::create(temp_folder);
  if (!wav) return fail(wav.error());

  std::ostream& log = setup.log != nullptr ? *setup.log : std::cerr;
  if (auto extracted = extract_audio(*ffmpeg, source.fd(), wav->path(), log); !extracted) {
    return fail(extracted.error());
  }
  return upload_file(http, *key, wav->path());
}

}  // namespace tessaro
