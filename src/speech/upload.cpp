/*
 * Streams audio to the speech service from an open descriptor and answers the upload URL. Both
 * public functions end in `upload_open_file`: `upload_file` opens a path itself, while
 * `extract_and_upload` goes from the stored key through the granted media to the audio prepared
 * for sending. The first step that fails ends the call.
 */
#include "speech/upload.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <system_error>

#include "base/system_error.hpp"
#include "speech/assemblyai_api.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The key goes into a header as it is; a line break in it would split the request.
Status check_key_header(std::string_view key, std::string_view label) {
  if (valid_header_value(key)) return ok();
  return fail(std::string(label) +
              " request failed: the value of header authorization contains a control character");
}

// Borrows `fd` without closing it. The reader holds only the number, so the caller must keep the
// file open until this returns, as both callers do with a local owner.
Result<std::string> upload_open_file(HttpClient& http, std::string_view key, int fd) {
  HttpBodyReader reader = [fd](std::span<char> buffer) -> Result<std::size_t> {
    const std::size_t want = std::min(buffer.size(), HttpClient::kUploadPieceLimit);
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), want);
      // At the end of the file read() gives 0, which is passed on as an empty piece, not an error.
      if (n >= 0) return static_cast<std::size_t>(n);
      // A signal can interrupt read() before any byte has moved; the loop then tries again instead
      // of failing the upload.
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

  auto media = open_granted_media(vault, file_path);
  if (!media) return fail(media.error());
  // Refused before ffmpeg spends minutes on a file that could never be sent.
  if (auto header = check_key_header(*key, "Upload"); !header) return fail(header.error());

  auto audio = audio_to_send(std::move(*media), setup);
  if (!audio) return fail(audio.error());
  return upload_open_file(http, *key, audio->file.fd());
}

}  // namespace tessaro
