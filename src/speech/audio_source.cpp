/*
 * Turns a path the user granted into an open descriptor ready to send. open_granted_media checks
 * and opens the file once, and audio_to_send takes that result over, either passing the same
 * descriptor on or letting ffmpeg read it and opening the WAV file it made. After the first open
 * the granted path only serves to tell the kind of file. Descriptors and the temporary file belong
 * to objects, so an early return releases them.
 */
#include "speech/audio_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "base/system_error.hpp"
#include "grants/path_checks.hpp"
#include "speech/media_rules.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The extension comes with its dot, so copying starts at index 1: "Talk.MP3" gives "mp3", and a
// name without an extension gives an empty text.
std::string lower_extension(const fs::path& path) {
  const std::string dotted = path.extension().string();
  std::string ext;
  for (std::size_t i = 1; i < dotted.size(); ++i) {
    const char c = dotted[i];
    ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return ext;
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<GrantedMedia> open_granted_media(const Vault& vault, std::string_view file_path) {
  auto path = validate_path_exists(vault, file_path);
  if (!path) return fail(path.error());
  std::error_code ec;
  // An error while asking also reads as false and gets this message.
  if (!fs::is_regular_file(*path, ec)) return fail("Path is not a regular file");
  // Opened once: ffmpeg and the upload read the file that was checked, even when another is
  // renamed over its path meanwhile. The resolved path holds no link, so one swapped in is
  // refused, and a pipe swapped in cannot hold the open up.
  ReadOnlyFile source(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (source.fd() < 0) return fail("Failed to open file for upload: " + system_error_text(errno));
  struct stat st {};
  // Asked again of the descriptor, since the entry may have changed between the first check and
  // the open. Opening a pipe for reading with O_NONBLOCK succeeds at once, so this is where it is
  // refused.
  if (::fstat(source.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail("Path is not a regular file");
  }
  return GrantedMedia{std::move(*path), std::move(source)};
}

Result<AudioToSend> audio_to_send(GrantedMedia media, const ExtractionSetup& setup) {
  if (!is_video_file(media.path)) {
    return AudioToSend{std::move(media.file), std::nullopt, lower_extension(media.path)};
  }
  auto ffmpeg = setup.ffmpeg_candidates.empty() ? resolve_ffmpeg_path()
                                                : resolve_ffmpeg_path(setup.ffmpeg_candidates);
  if (!ffmpeg) return fail(ffmpeg.error());

  fs::path temp_folder = setup.temp_folder;
  if (temp_folder.empty()) {
    auto system = system_temp_folder();
    if (!system) return fail("Failed to create temp file: " + system.error());
    temp_folder = std::move(*system);
  }
  // From here on every failure return destroys `wav`, which removes the temporary file.
  auto wav = TempAudioFile::create(temp_folder);
  if (!wav) return fail(wav.error());

  std::ostream& log = setup.log != nullptr ? *setup.log : std::cerr;
  if (auto extracted = extract_audio(*ffmpeg, media.file.fd(), wav->path(), log); !extracted) {
    return fail(extracted.error());
  }
  // Opened only after ffmpeg has finished, so the descriptor belongs to the file that is at the
  // path then.
  ReadOnlyFile sound(::open(wav->path().c_str(), O_RDONLY | O_CLOEXEC));
  if (sound.fd() < 0) return fail("Failed to open file for upload: " + system_error_text(errno));
  // Moving `wav` into the result keeps the temporary file until the caller drops the AudioToSend.
  return AudioToSend{std::move(sound), std::move(*wav), "wav"};
}

}  // namespace tessaro
