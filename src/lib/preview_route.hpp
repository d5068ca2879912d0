// The core's side of the page's preview requests
// (tessaro://localhost/__preview?path=...&start=...&end=...): a short range of a granted media
// file cut by ffmpeg into a small fragmented H.264/AAC MP4 the web view's player can read from
// memory. The web view's media player reads no custom scheme, so the page fetches this cut and
// feeds it to a MediaSource (or plays it from a blob address); its time runs from 0 at the
// range's start.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "grants/media_file.hpp"
#include "grants/vault.hpp"
#include "platform/media.hpp"

namespace tessaro {

// The longest range a preview is cut for: longer ranges would keep ffmpeg busy for minutes and
// the cut in memory; an editor checks clips, not whole interviews.
inline constexpr double kMaxPreviewSeconds = 600;

inline constexpr const char* kPreviewTimesMessage =
    "The range to play has no valid start and end time.";
inline constexpr const char* kPreviewTooLongMessage =
    "This range is longer than 10 minutes. Only ranges of up to 10 minutes can be played.";
inline constexpr const char* kPreviewFailedMessage =
    "The media file could not be prepared for playing. See app logs for details.";

struct PreviewQuery {
  std::string path;
  double start = 0;
  double end = 0;
  // The cut as one plain MP4 (its index at the end) rather than in fragments: for a page that
  // cannot play fragments as they arrive.
  bool whole = false;
};

// The parts of a preview address's query: "path" (percent-encoded), "start" and "end" (seconds),
// each exactly once, and at most "whole=1"; nothing else. Null when that is not what it holds;
// the times are not checked here.
std::optional<PreviewQuery> preview_query_of(std::string_view query);

// Null when `start`..`end` can be cut, else the message that says why not.
std::optional<std::string> preview_range_problem(double start, double end);

// ffmpeg's arguments for the cut: `input` opened as every run on a user's media opens it
// (media_input_arguments), the range decoded from `start` (frame-accurate: the seek before the
// input decodes up to it), the first picture stream scaled to at most 640 pixels wide, the first
// sound stream, nothing else; in fragments that can be played as they are written, unless `whole`.
std::vector<std::string> preview_arguments(const std::string& input, double start, double length,
                                           const std::string& output, bool whole = false);

// A preview request that passed every check: the granted file, open, and the range to cut.
// Otherwise `file` is empty and `status` and `message` say why.
struct CheckedPreview {
  std::optional<MediaFile> file;
  double start = 0;
  double end = 0;
  bool whole = false;
  int status = 0;
  std::string message;
};
CheckedPreview check_preview(const Vault& vault, std::string_view query);

// The refusal of a request that did not pass them.
platform::MediaResponse preview_refusal(const CheckedPreview& checked);

// The answer that streams the whole of the cut open at `fd` (taking it), or the failure when it
// is not a cut (-1, empty).
platform::MediaResponse preview_response(int fd, std::ostream& log);

// Answers one preview request against the grant store: the cut's bytes (200), or the refusal.
platform::MediaResponse answer_preview(const Vault& vault, const std::filesystem::path& ffmpeg,
                                       std::string_view query, std::ostream& log);

}  // namespace tessaro
