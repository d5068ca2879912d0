// The sound of a video file as a temporary 16 kHz mono WAV file, made by the bundled ffmpeg.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "base/result.hpp"

namespace tessaro {

// Where ffmpeg is looked for, in order: beside the running executable (inside the installed
// application), then the development tree's binaries/ffmpeg fixed at build time.
std::vector<std::filesystem::path> default_ffmpeg_candidates();

// The first candidate that exists (any kind of entry), else "FFmpeg binary not found. Ensure it
// is bundled with the application."
Result<std::filesystem::path> resolve_ffmpeg_path(
    const std::vector<std::filesystem::path>& candidates);
Result<std::filesystem::path> resolve_ffmpeg_path();

// An empty, owner-only file named ".tmp<6 letters or digits>.wav" in `folder`, removed again
// when the object goes away, so every way out of the extraction and upload cleans up.
class TempAudioFile {
 public:
  // Failures: "Failed to create temp file: <error>", "Invalid temp file path" (a name that is
  // not valid UTF-8; the file is removed again).
  static Result<TempAudioFile> create(const std::filesystem::path& folder);

  TempAudioFile(TempAudioFile&& other) noexcept;
  TempAudioFile& operator=(TempAudioFile&& other) = delete;
  TempAudioFile(const TempAudioFile&) = delete;
  TempAudioFile& operator=(const TempAudioFile&) = delete;
  ~TempAudioFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempAudioFile(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();
  std::filesystem::path path_;
};

// The system temporary folder, made absolute so no tool reads it relative to another folder.
Result<std::filesystem::path> system_temp_folder();

// Runs ffmpeg on the open file `input_fd` (handed to it as a descriptor, so that it reads the file
// that was checked, not whatever its path names by then) writing `output`, and checks that the
// result holds sound. Failures:
// "FFmpeg failed to start: <error>", "Audio extraction failed (ffmpeg exit <code|?>). See app
// logs for details." (ffmpeg's standard error goes to `log` under "[ffmpeg]"), and "Audio
// extraction produced no audio. The file may be damaged or have no sound track." when ffmpeg
// succeeded but the WAV file holds no sample.
Status extract_audio(const std::filesystem::path& ffmpeg, int input_fd,
                     const std::filesystem::path& output, std::ostream& log);

}  // namespace tessaro
