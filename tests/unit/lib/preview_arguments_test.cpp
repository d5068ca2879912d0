#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/preview_route.hpp"

namespace tessaro {
namespace {

// The limits on what ffmpeg may open are input options: they hold only before the "-i" of the
// user's media, and the seek stays an input option too (frame-accurate cut).
TEST(PreviewArguments, TheMediaIsOpenedOnlyAsALocalFileOfAKnownKind) {
  const std::vector<std::string> args =
      preview_arguments("/dev/fd/3", 12.5, 2.25, "/tmp/tessaro-preview-Ab3xYz.mp4");
  const std::vector<std::string> head = {
      "-hide_banner",
      "-nostdin",
      "-v",
      "error",
      "-y",
      "-ss",
      "12.500",
      "-protocol_whitelist",
      "file",
      "-format_whitelist",
      "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mxf,wav,mp3,aac,flac,ogg",
      "-i",
      "file:/dev/fd/3",
      "-t",
      "2.250"};
  ASSERT_GT(args.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + head.size()), head);
  EXPECT_EQ(args.back(), "file:/tmp/tessaro-preview-Ab3xYz.mp4");
  // One input only: nothing after it can add another that the limits would not cover.
  EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
}

}  // namespace
}  // namespace tessaro
