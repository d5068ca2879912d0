#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaro {
namespace {

TEST(LossyUtf8, ReplacesEachIllFormedPieceOnce) {
  EXPECT_EQ(lossy_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
  EXPECT_EQ(lossy_utf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  // E2 82 is a valid beginning of a three-byte sequence, so both bytes share one mark. ED can't be
  // followed by A0, so each byte of the surrogate below gets its own.
  EXPECT_EQ(lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD");  // truncated sequence
  EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(lossy_utf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(DecodeUtf8, ReadsOneCodePointOrNothing) {
  const struct {
    std::string_view in;
    std::size_t length;
    char32_t code_point;
  } cases[] = {
      {"A!", 1, U'A'},
      {"\xC2\x85x", 2, 0x85},
      {"\xE3\x80\x80", 3, 0x3000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"", 0, 0},
      {"\x80", 0, 0},              // continuation byte first
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xE2\x82", 0, 0},          // truncated
  };
  for (const auto& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(decode_utf8(c.in, cp), c.length) << testing::PrintToString(c.in);
    EXPECT_EQ(cp, c.code_point) << testing::PrintToString(c.in);
  }
}

// Text in pieces is judged as the whole text is, wherever the pieces end: inside a character,
// at a truncated one, between the bytes of an ill-formed one.
TEST(Utf8Stream, JudgesTextInPiecesAsTheWholeText) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII, longer than one word of eight", true},
      {"Z\xC3\xBCrich \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80!", true},
      {"\xF0\x9F\x98\x80", true},
      {"ends inside \xE2\x82", false},
      {"ends inside \xF0\x9F\x98", false},
      {"lone continuation \x80 here", false},
      {"overlong \xC0\xAF", false},
      {"surrogate \xED\xA0\x80", false},
      {"past U+10FFFF \xF4\x90\x80\x80", false},
      {"no lead \xF8\x88\x80\x80\x80", false},
      {"lead then ASCII \xE2x\x82", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    Utf8Stream whole;
    whole.feed(c.text);
    EXPECT_EQ(whole.finish(), c.valid) << c.text;
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
      for (std::size_t j = i; j <= c.text.size(); ++j) {
        Utf8Stream pieces;
        pieces.feed(std::string_view(c.text).substr(0, i));
        pieces.feed(std::string_view(c.text).substr(i, j - i));
        pieces.feed(std::string_view(c.text).substr(j));
        EXPECT_EQ(pieces.finish(), c.valid) << c.text << " cut at " << i << " and " << j;
      }
    }
    // One byte at a time.
    Utf8Stream bytes;
    for (char b : c.text) bytes.feed(std::string_view(&b, 1));
    EXPECT_EQ(bytes.finish(), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace tessaro
