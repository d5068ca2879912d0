/*
 * Picks the files that need conversion by their extension and spells out the ffmpeg arguments,
 * without touching the disk.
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
  // Only A to Z change, independent of the locale: "MP4" becomes "mp4" and matches.
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), name) !=
         kVideoExtensions.end();
}

std::vector<std::string> ffmpeg_arguments(std::string_view input, std::string_view output) {
  // Order matters to ffmpeg: options before "-i" apply to the input, those after it to the output.
  return {"-protocol_whitelist",
          "file,pipe",
          "-i",
          std::string(input),
          "-vn",
          "-acodec",
          "pcm_s16le",
          "-ar",
          "16000",
          "-ac",
          "1",
          "-y",
          std::string(output)};
}

}  // namespace tessaro
