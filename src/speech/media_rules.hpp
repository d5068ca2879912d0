// What the extraction decides from names alone: which files are converted, and the exact
// ffmpeg command line; and what every ffmpeg run on a user's media may open.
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

// The demuxers ffmpeg may choose for a user's media: those of the kinds of media the application
// takes (MP4/MOV/M4A, Matroska/WebM, AVI, MXF, WAV, MP3, AAC, FLAC, Ogg). A file's name says
// nothing of its content, and the others include playlists (hls), concatenation scripts (concat)
// and image sequences, which open the files they name: media the user never granted would be
// played to the page or sent to the speech service.
inline constexpr const char* kMediaDemuxers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mxf,wav,mp3,aac,flac,ogg";

// How every ffmpeg run opens a user's media, up to and including the input: local files only,
// one of kMediaDemuxers, and "file:" before the name so that one like "a:b.mov" is not taken for
// another protocol.
std::vector<std::string> media_input_arguments(std::string_view input);

// The arguments after the program name: the input opened as media_input_arguments says, no
// video, 16-bit little-endian PCM at 16 kHz, one channel, overwriting the (empty) output file.
std::vector<std::string> ffmpeg_arguments(std::string_view input, std::string_view output);

}  // namespace tessaro
