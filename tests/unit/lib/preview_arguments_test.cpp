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

// The cut the page plays as it arrives is fragmented, each fragment starting at a key picture
// (the first at the range's start); the whole form for a page that cannot do so is a plain MP4.
TEST(PreviewArguments, FragmentedUnlessWhole) {
  const auto value_of = [](const std::vector<std::string>& args, const std::string& option) {
    const auto at = std::find(args.begin(), args.end(), option);
    return at == args.end() || at + 1 == args.end() ? std::string("(none)") : *(at + 1);
  };
  const auto streamed = preview_arguments("/dev/fd/3", 1, 2, "/tmp/cut.mp4");
  EXPECT_EQ(value_of(streamed, "-movflags"),
            "frag_keyframe+empty_moov+default_base_moof+skip_trailer");
  EXPECT_EQ(value_of(streamed, "-force_key_frames"), "expr:gte(t,n_forced*0.5)");
  EXPECT_EQ(value_of(streamed, "-frag_duration"), "500000");
  const auto whole = preview_arguments("/dev/fd/3", 1, 2, "/tmp/cut.mp4", true);
  for (const char* option : {"-movflags", "-force_key_frames", "-frag_duration"}) {
    EXPECT_EQ(value_of(whole, option), "(none)") << option;
  }
  for (const auto* args : {&streamed, &whole}) {
    EXPECT_EQ(value_of(*args, "-f"), "mp4");
    EXPECT_EQ(args->back(), "file:/tmp/cut.mp4");
  }
}

}  // namespace
}  // namespace tessaro
