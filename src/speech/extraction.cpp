/*
 * Finds ffmpeg, makes a temporary WAV file and has ffmpeg fill it from an already open input. A
 * caller resolves the program, creates a TempAudioFile and passes its path to extract_audio, which
 * reports success only when the tool ended with status 0 and the file holds samples. The
 * TempAudioFile must outlive any use of its path, since its destructor deletes the file.
 */
#include "speech/extraction.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "base/system_error.hpp"
#include "base/utf8.hpp"
#include "grants/path_parts.hpp"
#include "platform/dirs.hpp"
#include "platform/tool_runner.hpp"
#include "speech/media_rules.hpp"
#include "speech/wav_scan.hpp"

#ifndef TESSARO_SOURCE_DIR
#error "TESSARO_SOURCE_DIR must name the source tree (set by CMake)"
#endif

namespace tessaro {

namespace fs = std::filesystem;

// The list has at least one entry: when the executable's folder cannot be found, only the source
// tree's path remains.
std::vector<fs::path> default_ffmpeg_candidates() {
  std::vector<fs::path> candidates;
  if (auto folder = platform::executable_folder()) candidates.push_back(*folder / "ffmpeg");
  candidates.push_back(fs::path(TESSARO_SOURCE_DIR) / "binaries" / "ffmpeg");
  return candidates;
}

Result<fs::path> resolve_ffmpeg_path(const std::vector<fs::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code ec;
    // An error while looking counts as absent, so the next candidate is tried. Whether the entry
    // can be run shows only when extract_audio starts it.
    if (fs::exists(candidate, ec)) return candidate;
  }
  return fail("FFmpeg binary not found. Ensure it is bundled with the application.");
}

Result<fs::path> resolve_ffmpeg_path() { return resolve_ffmpeg_path(default_ffmpeg_candidates()); }

Result<fs::path> system_temp_folder() {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec) return fail(ec.message());
  folder = fs::absolute(folder, ec);
  if (ec) return fail(ec.message());
  return folder;
}

Result<TempAudioFile> TempAudioFile::create(const fs::path& folder) {
  // mkostemps fills the six X with letters and digits, creates the file exclusively with mode
  // 0600, and retries on a name clash.
  std::string name = (folder / ".tmpXXXXXX.wav").string();
  // The 4 is the length of ".wav", which mkostemps must leave alone behind the X's. It writes the
  // chosen name back into `name`, for example ".tmpa1B2c3.wav".
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    return fail("Failed to create temp file: " + system_error_text(errno));
  }
  ::close(fd);
  // Ownership has to start before the name is checked, or the failure return below would leave the
  // file behind.
  TempAudioFile file{fs::path(name)};
  if (!is_valid_utf8(name)) return fail("Invalid temp file path");  // `file` removes it
  return file;
}

// The source is set to an empty path explicitly, because a moved-from path has an unspecified
// value. If it kept the name, its destructor would delete the file the new object owns.
TempAudioFile::TempAudioFile(TempAudioFile&& other) noexcept
    : path_(std::exchange(other.path_, fs::path())) {}

TempAudioFile::~TempAudioFile() { remove(); }

// An empty path means nothing is owned. Errors are dropped, as the destructor has nobody to report
// them to.
void TempAudioFile::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove(path_, ec);
  path_.clear();
}

Status extract_audio(const fs::path& ffmpeg, int input_fd, const fs::path& output,
                     std::ostream& log) {
  auto run = platform::run_tool(ffmpeg, ffmpeg_arguments(platform::kToolInputPath, output.string()),
                                input_fd);
  if (!run) return fail("FFmpeg failed to start: " + run.error());
  // A run ended by a signal, as stop_all_tools causes, has no exit code and is reported as "?"; a
  // tool that returns 1 is reported as "ffmpeg exit 1".
  if (!run->exited || run->exit_code != 0) {
    log << "[ffmpeg] extract_audio failed:\n" << lossy_utf8(run->err) << "\n" << std::flush;
    const std::string code = run->exited ? std::to_string(run->exit_code) : "?";
    return fail("Audio extraction failed (ffmpeg exit " + code + "). See app logs for details.");
  }
  // Status 0 is not proof of sound: a source whose audio track has no packets gives a WAV file
  // with an empty data chunk, which the speech service could only reject later.
  auto has_samples = wav_has_samples(output);
  // Two questions are answered in turn: the outer result fails when the file could not be
  // examined, the inner value is false when it was but holds no samples.
  if (!has_samples) return fail("Failed to open file for upload: " + has_samples.error());
  if (!*has_samples) {
    log << "[ffmpeg] extract_audio produced no audio:\n"
        << lossy_utf8(run->err) << "\n"
        << std::flush;
    return fail(
        "Audio extraction produced no audio. The file may be damaged or have no sound track.");
  }
  return ok();
}

}  // namespace tessaro
