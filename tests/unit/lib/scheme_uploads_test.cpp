/*
 * Feeds bodies in numbered parts under an upload id and checks how they are joined, refused and
 * dropped. Parts are held by add until take brings the last one and asks for the whole body, which
 * needs each lower number to be present. held_bytes shows what still counts against the cap.
 */
#include "lib/scheme_uploads.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessaro {
namespace {

TEST(SchemeUploads, JoinsPartsInTheirOrderWhateverOrderTheyCameIn) {
  SchemeUploads uploads;
  // A two-byte character split across parts: the body is checked only once it is whole.
  ASSERT_TRUE(uploads.add("u1", 1, "\xA4 b"));
  ASSERT_TRUE(uploads.add("u1", 0, "a \xC3"));
  ASSERT_TRUE(uploads.add("u2", 0, "other"));
  auto body = uploads.take("u1", 2, " c");
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "a \xC3\xA4 b c");
  EXPECT_EQ(uploads.held_bytes(), 5u);  // only u2 is left
  // Part 0 given to take is the whole body, so no add has to come first.
  auto alone = uploads.take("none", 0, "whole");
  ASSERT_TRUE(alone);
  EXPECT_EQ(*alone, "whole");
}

TEST(SchemeUploads, RefusesIncompleteOrRepeatedPartsAndForgetsTheUpload) {
  SchemeUploads uploads;
  ASSERT_TRUE(uploads.add("u", 0, "a"));
  EXPECT_FALSE(uploads.add("u", 0, "again"));
  ASSERT_TRUE(uploads.add("u", 2, "c"));
  EXPECT_FALSE(uploads.take("u", 3, "d"));  // part 1 never came
  EXPECT_EQ(uploads.held_bytes(), 0u);
  EXPECT_FALSE(uploads.take("u", 3, "d"));  // and the rest is gone

  ASSERT_TRUE(uploads.add("v", 0, "a"));
  ASSERT_TRUE(uploads.add("v", 1, "b"));
  EXPECT_FALSE(uploads.take("v", 1, "c"));  // more parts than the call names
}

TEST(SchemeUploads, DropsAbandonedUploadsAndCapsWhatIsHeld) {
  SchemeUploads uploads(2000);
  const auto start = SchemeUploads::Clock::now();
  ASSERT_TRUE(uploads.add("old", 0, std::string(1000, 'x'), start));
  // Passing the time in spares the test the waiting period: this add comes one second after "old"
  // has expired and drops its 1000 bytes, leaving the 1 byte of "new".
  ASSERT_TRUE(
      uploads.add("new", 0, "y", start + SchemeUploads::kAbandonedAfter + std::chrono::seconds(1)));
  EXPECT_EQ(uploads.held_bytes(), 1u);
  EXPECT_FALSE(uploads.take("old", 1, ""));

  const std::string big(1000, 'z');
  ASSERT_TRUE(uploads.add("a", 0, big));
  EXPECT_FALSE(uploads.add("b", 0, big));  // 1 byte over the cap, with "new"
  EXPECT_EQ(uploads.held_bytes(), big.size() + 1);
}

TEST(SchemeUploads, ReadsPartNames) {
  struct Case {
    const char* text;
    bool valid;
    const char* id;
    std::size_t number;
  };
  // An id takes letters, digits, hyphens and underscores; the number must be digits to the end, so
  // 12 passes while 3x, -1 and the seven-digit 1234567 are refused.
  const Case cases[] = {
      {"k3x-9_Z/0", true, "k3x-9_Z", 0},
      {"u/12", true, "u", 12},
      {"u/", false, "", 0},
      {"/3", false, "", 0},
      {"u/3x", false, "", 0},
      {"u/-1", false, "", 0},
      {"a b/1", false, "", 0},
      {"../1", false, "", 0},
      {"u/1234567", false, "", 0},
      {"u", false, "", 0},
  };
  for (const auto& c : cases) {
    auto ref = parse_upload_ref(c.text);
    EXPECT_EQ(ref.has_value(), c.valid) << c.text;
    if (ref && c.valid) {
      EXPECT_EQ(ref->id, c.id);
      EXPECT_EQ(ref->number, c.number);
    }
  }
}

}  // namespace
}  // namespace tessaro
