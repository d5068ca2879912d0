// What the extraction decides from names alone: which files are converted, and the exact
// ffmpeg command line.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// Containers whose sound is extracted before upload; everything else is sent as it is.
inline constexpr std::array<std::string_view, 6> kVideoExtensions = {"mp4",  "mov", "mxf",
                                                                     "webm", "avi", "mkv"};

// True when the file's extension, lower-cased (ASCII), is a video extension. A name without
// extension, a leading-dot name such as ".mov", and an extension that is not valid UTF-8 are
// not video.
bool is_video_file(const std::filesystem::path& path);

// The arguments after the program name: only local files and pipes may be opened, no video,
// 16-bit little-endian PCM at 16 kHz, one channel, overwriting the (empty) output file.
std::vector<std::string> ffmpeg_arguments(std::string_view input, std::string_view output);

}  // namespace tessaro
