// What a media file says about itself: duration, picture, frame rate, start timecode and sound,
// read with ffprobe under the same input limits as every other run of the tools on user media.
// The answer reading is pure; only `probe_media` touches the file and runs the tool.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "grants/vault.hpp"

namespace tessaro {

// A start timecode as the container writes it, checked to be a real label at its rate.
struct StartTimecode {
  std::string text;  // "hh:mm:ss:ff", or "hh:mm:ss;ff" when drop-frame
  double rate = 0;   // frames per second of the timecode track (23.976, 25, 29.97, ...)
  bool drop_frame = false;
};

struct MediaFacts {
  std::optional<double> duration_seconds;
  bool has_video = false;
  std::optional<double> frame_rate;
  std::optional<StartTimecode> start_timecode;
  // A broadcast WAV's time_reference (samples since midnight) over its sample rate.
  std::optional<double> time_reference_seconds;
  std::optional<int> audio_channels;
  std::optional<int> audio_sample_rate;
};

// ffprobe's arguments for one input, limited to local files of the formats the app takes.
std::vector<std::string> probe_arguments(std::string_view input);

// The label checked against its rate: two-digit fields, hours below 24, minutes and seconds
// below 60, frames below the rounded rate; drop-frame only at 29.97 and 59.94 and never on a
// dropped label. None for anything else.
std::optional<StartTimecode> checked_timecode(std::string_view text, double rate);

// A rate written as "num/den" (or a plain number); none for 0, negative or unreadable rates.
std::optional<double> rate_of(std::string_view text);

// Reads ffprobe's JSON answer. A malformed timecode or time reference is left out with a note
// in `log`, never guessed at. Fails only when the answer is not ffprobe's JSON.
Result<MediaFacts> read_probe_answer(std::string_view answer, std::ostream& log);

// The facts as the page receives them (absent facts are null).
Json media_facts_json(const MediaFacts& facts);

// The ffprobe beside `ffmpeg` (where the build and the package put both).
std::filesystem::path ffprobe_beside(const std::filesystem::path& ffmpeg);

// Probes a granted file: the path passes the read policy first, and ffprobe reads the file
// through the descriptor opened by that check. Failures are the read policy's messages,
// "Path is not a regular file", or "The media file could not be read." (details in `log`).
Result<MediaFacts> probe_media(const Vault& vault, const std::filesystem::path& ffprobe,
                               std::string_view path, std::ostream& log);

}  // namespace tessaro
