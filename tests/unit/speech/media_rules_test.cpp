/*
 * Fixes which file names count as video and the exact arguments given to ffmpeg. Whole argument
 * lists are compared, so a changed order or an extra option fails as well. The input part tested
 * first reappears at the head of the extraction command.
 */
#include "speech/media_rules.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(MediaRules, VideoExtensionsAreComparedInLowerCase) {
  for (const char* name : {"/h/a.mp4", "/h/a.mov", "/h/a.mxf", "/h/a.webm", "/h/a.avi", "/h/a.mkv",
                           "/h/INTERVIEW.MOV", "/h/x.Mp4", "/h/take.2.MKV"}) {
    EXPECT_TRUE(is_video_file(name)) << name;
  }
  // Only what follows the last dot of the file name counts: a directory called mov does not, and
  // neither does a name that merely begins with a dot.
  for (const char* name : {"/h/talk.wav", "/h/talk.m4a", "/h/talk", "/h/.mov", "/h/a.",
                           "/h/a.mp4.txt", "/h/a.mp", "/h/a.mp44", "/h/mov/a",
                           "/h/a.m\xff"
                           "v"}) {
    EXPECT_FALSE(is_video_file(name)) << name;
  }
}

// ffmpeg takes input options only before the "-i" they apply to.
TEST(MediaRules, MediaIsOpenedOnlyAsLocalFilesOfTheKnownKinds) {
  const std::vector<std::string> expected = {
      "-protocol_whitelist",
      "file",
      "-format_whitelist",
      "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mxf,wav,mp3,aac,flac,ogg",
      "-i",
      "file:/dev/fd/3"};
  EXPECT_EQ(media_input_arguments("/dev/fd/3"), expected);
  // A name that would read as another protocol stays a file name.
  EXPECT_EQ(media_input_arguments("http://x/a.m3u8").back(), "file:http://x/a.m3u8");
}

TEST(MediaRules, FfmpegArgumentsAreExactlyTheExtractionCommand) {
  // Options after the input apply to the output: no picture, one channel of 16-bit samples at
  // 16000 Hz, which is 32000 bytes a second. -y overwrites an existing file without asking.
  const std::vector<std::string> expected = {
      "-protocol_whitelist",
      "file",
      "-format_whitelist",
      "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mxf,wav,mp3,aac,flac,ogg",
      "-i",
      "file:/h/My Film.mov",
      "-vn",
      "-acodec",
      "pcm_s16le",
      "-ar",
      "16000",
      "-ac",
      "1",
      "-y",
      "file:/tmp/.tmpAb3xYz.wav"};
  EXPECT_EQ(ffmpeg_arguments("/h/My Film.mov", "/tmp/.tmpAb3xYz.wav"), expected);
}

}  // namespace
}  // namespace tessaro
