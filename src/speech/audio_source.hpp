// A granted media file opened for sending to a speech service, its sound extracted first when
// it is a video file. Both services (the cloud one and one on this machine) receive exactly what
// this decides, so the same checks and the same ffmpeg run stand before each of them.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "grants/vault.hpp"
#include "speech/extraction.hpp"

namespace tessaro {

// Where the extraction finds its tools and puts its temporary file. The defaults are the
// application's own; tests point them elsewhere.
struct ExtractionSetup {
  // Empty: default_ffmpeg_candidates().
  std::vector<std::filesystem::path> ffmpeg_candidates;
  // Empty: the system temporary folder.
  std::filesystem::path temp_folder;
  // The application log (ffmpeg's diagnostics); null: standard error.
  std::ostream* log = nullptr;
};

// An open, read-only descriptor, closed when the object goes away.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A granted media file, checked and opened once.
struct GrantedMedia {
  std::filesystem::path path;  // resolved, without links
  ReadOnlyFile file;
};

// The path must pass the grant policy and be a regular file; it is opened once, so ffmpeg and
// the upload read the file that was checked. Failures: the policy's messages, "Path is not a
// regular file", "Failed to open file for upload: <error>".
Result<GrantedMedia> open_granted_media(const Vault& vault, std::string_view file_path);

// What is sent: the granted file itself, or the WAV made of a video file's sound (removed again
// when this goes away).
struct AudioToSend {
  ReadOnlyFile file;
  std::optional<TempAudioFile> wav;
  // Lower-cased extension of what is sent ("wav" after an extraction), empty when it has none.
  std::string extension;
};

// Video files (is_video_file) go through extract_audio into a temporary WAV file; the others
// are sent as they are. Failures: those of resolve_ffmpeg_path, TempAudioFile::create,
// extract_audio, and "Failed to open file for upload: <error>".
Result<AudioToSend> audio_to_send(GrantedMedia media, const ExtractionSetup& setup);

}  // namespace tessaro
