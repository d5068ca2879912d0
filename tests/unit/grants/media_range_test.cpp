// Which bytes of a media file a player's Range header asks for.
#include <gtest/gtest.h>

#include <string>

#include "grants/media_file.hpp"

namespace tessaro {
namespace {

// One header and file size with the expected answer. Both offsets are inclusive, so a whole file
// of 1000 bytes is 0 to 999.
struct Case {
  const char* header;
  std::uint64_t size;
  RangeKind kind;
  std::uint64_t first;
  std::uint64_t last;
};

TEST(MediaRange, ReadsTheRangeHeaderAsHttpServersDo) {
  // An end past the file is cut to size - 1, and a suffix longer than the file starts at 0: -300
  // of 1000 gives 700 to 999, -5000 gives 0 to 999. A start at or past the size can't be
  // satisfied, which for an empty file includes 0. The start 18446744073709551616 is 2^64, one
  // more than 64 bits hold, so it counts as unreadable and not as past the end.
  const Case cases[] = {
      {"", 1000, RangeKind::whole, 0, 999},
      {"bytes=0-", 1000, RangeKind::partial, 0, 999},
      {"bytes=100-199", 1000, RangeKind::partial, 100, 199},
      {"Bytes = 100 - 199", 1000, RangeKind::partial, 100, 199},
      {"bytes=900-5000", 1000, RangeKind::partial, 900, 999},
      {"bytes=999-999", 1000, RangeKind::partial, 999, 999},
      {"bytes=-300", 1000, RangeKind::partial, 700, 999},
      {"bytes=-5000", 1000, RangeKind::partial, 0, 999},
      {"bytes=1000-", 1000, RangeKind::unsatisfiable, 0, 0},
      {"bytes=5000-6000", 1000, RangeKind::unsatisfiable, 0, 0},
      {"bytes=-0", 1000, RangeKind::unsatisfiable, 0, 0},
      {"bytes=0-", 0, RangeKind::unsatisfiable, 0, 0},
      // Ignored: the whole file.
      {"bytes=200-100", 1000, RangeKind::whole, 0, 999},
      {"bytes=0-10,20-30", 1000, RangeKind::whole, 0, 999},
      {"items=0-10", 1000, RangeKind::whole, 0, 999},
      {"bytes=abc-", 1000, RangeKind::whole, 0, 999},
      {"bytes=+5-10", 1000, RangeKind::whole, 0, 999},
      {"bytes=18446744073709551616-", 1000, RangeKind::whole, 0, 999},
      {"bytes", 1000, RangeKind::whole, 0, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const RangeChoice choice = choose_range(c.header, c.size);
    EXPECT_EQ(choice.kind, c.kind);
    // An unsatisfiable choice has no bytes to name, so its range is left unchecked and the zeros
    // in those rows are only fillers.
    if (c.kind != RangeKind::unsatisfiable) {
      EXPECT_EQ(choice.range.first, c.first);
      EXPECT_EQ(choice.range.last, c.last);
    }
  }
}

TEST(MediaRange, NamesMediaTypesAndNeverOneAPageCouldRun) {
  EXPECT_EQ(media_content_type("/h/a/Interview.MP4"), "video/mp4");
  EXPECT_EQ(media_content_type("/h/a/b.mov"), "video/quicktime");
  EXPECT_EQ(media_content_type("/h/a/b.wav"), "audio/wav");
  EXPECT_EQ(media_content_type("/h/a/b.mp3"), "audio/mpeg");
  // An extension outside the media types and a missing extension get the same generic binary type.
  for (const char* path : {"/h/a/page.html", "/h/a/page.svg", "/h/a/script.js", "/h/a/noext"}) {
    EXPECT_EQ(media_content_type(path), "application/octet-stream") << path;
  }
}

}  // namespace
}  // namespace tessaro
