#include "ai/text.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(TrimWhitespace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_whitespace(" \t\r\nkey\n"), "key");
  EXPECT_EQ(trim_whitespace("\xC2\xA0key\xE3\x80\x80"), "key");  // NBSP, ideographic space
  EXPECT_EQ(trim_whitespace("\xE2\x80\x8Akey\xE2\x80\xA8"), "key");
  EXPECT_EQ(trim_whitespace("a b"), "a b");
  EXPECT_EQ(trim_whitespace("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero width space is not white
  EXPECT_EQ(trim_whitespace("key\xFF "), "key\xFF");           // a broken byte stays
  EXPECT_TRUE(is_blank(" \xC2\x85\t"));
  EXPECT_TRUE(is_blank(""));
  EXPECT_FALSE(is_blank(" x "));
}

}  // namespace
}  // namespace tessaro
