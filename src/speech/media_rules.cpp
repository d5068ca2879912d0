/*
 * Decides by extension whether a file counts as video, and builds the argument lists for opening
 * media and extracting its sound. ffmpeg_arguments extends media_input_arguments, so the input
 * limits are written in one place.
 */
#include "speech/media_rules.hpp"

#include <algorithm>

#include "grants/path_parts.hpp"

namespace tessaro {

bool is_video_file(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() < 2) return false;  // none, or a bare trailing dot
  std::string name = ext.substr(1);
  if (!is_valid_utf8(name)) return false;
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), name) !=
         kVideoExtensions.end();
}

std::vector<std::string> media_input_arguments(std::string_view input) {
  return {"-protocol_whitelist", "file", "-format_whitelist",
          kMediaDemuxers,        "-i",   "file:" + std::string(input)};
}

std::vector<std::string> ffmpeg_arguments(std::string_view input, std::string_view output) {
  std::vector<std::string> args = media_input_arguments(input);
  // ffmpeg applies options to the next file named, so these must follow the input: placed before
  // -i they would describe the input instead.
  args.insert(args.end(), {"-vn", "-acodec", "pcm_s16le", "-ar", "16000", "-ac", "1", "-y",
                           "file:" + std::string(output)});
  return args;
}

}  // namespace tessaro
