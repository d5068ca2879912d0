/*
 * Checks two readings of UTF-8: lossy_utf8 keeps well-formed text and puts U+FFFD (EF BF BD) in
 * place of the rest, while decode_utf8 reports how many bytes the first code point takes, or 0
 * when the input does not begin with a well-formed one.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessaro
