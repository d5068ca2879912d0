/*
 * Checks UTF-8 validation and repair, then the file names an update is downloaded under.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "update/download.hpp"

namespace tessaro {
namespace {

TEST(Utf8, ValidatesAndReplacesIllFormedSequences) {
  EXPECT_TRUE(is_valid_utf8("Tessaro_1.2.3.dmg \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac"));
  // Each invalid input must be refused and repaired to the paired output. The first pair is split
  // because a hex escape would swallow the following b.
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"\xe2\x82", "\xef\xbf\xbd"},                              // truncated: one replacement
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // > U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.in));
    EXPECT_EQ(lossy_utf8(c.in), c.out);
  }
}

TEST(FinalFileName, UsesThreeNumbersFillingMissingOnesWithZero) {
  EXPECT_EQ(final_file_name({1, 2, 3}), "Tessaro_1.2.3.dmg");
  EXPECT_EQ(final_file_name({1, 2, 3, 4}), "Tessaro_1.2.3.dmg");
  EXPECT_EQ(final_file_name({1, 2}), "Tessaro_1.2.0.dmg");
  EXPECT_EQ(final_file_name({2}), "Tessaro_2.0.0.dmg");
  EXPECT_EQ(part_file_name(), "downloading-" + std::to_string(::getpid()) + ".part");
}

}  // namespace
}  // namespace tessaro
