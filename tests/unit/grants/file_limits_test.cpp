/*
 * Pins the wording and rounding of the refusal for oversized files, and the estimate of the
 * decoded size of base64 text that feeds it. Sizes go in as bytes and come out in units of
 * 1048576; the limit is already in those units.
 */
#include "grants/file_limits.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

std::string expected(const char* verb, const char* size, const char* limit) {
  return std::string("Refusing to ") + verb + " " + size + " MB: the limit is " + limit +
         " MB. If this is a real project file, something has gone wrong with it.";
}

TEST(SizeLimitMessage, RoundsToNearestWithTiesToEven) {
  EXPECT_EQ(size_limit_message("read", 134217729, 128), expected("read", "128", "128"));
  EXPECT_EQ(size_limit_message("write", 1048576 * 3 / 2, 128), expected("write", "2", "128"));
  // Exactly 2.5 goes to the even 2; one byte more breaks the tie and gives 3.
  EXPECT_EQ(size_limit_message("write", 1048576 * 5 / 2, 128), expected("write", "2", "128"));
  EXPECT_EQ(size_limit_message("write", 1048576 * 5 / 2 + 1, 128), expected("write", "3", "128"));
  EXPECT_EQ(size_limit_message("write", 1048576 / 2, 32), expected("write", "0", "32"));
  EXPECT_EQ(size_limit_message("read", 1048576ull * 1000000, 128),
            expected("read", "1000000", "128"));
}

TEST(SizeLimitMessage, Base64EstimateDropsTheRemainder) {
  // The division comes first: 44739241 / 4 is 11184810, times 3 is 33554430. Multiplying first
  // would give 2 instead of 0 for a length of 3.
  EXPECT_EQ(base64_estimated_bytes(44739241), 33554430u);
  EXPECT_EQ(size_limit_message("write", base64_estimated_bytes(44739241), 32),
            expected("write", "32", "32"));
  EXPECT_EQ(base64_estimated_bytes(3), 0u);
}

}  // namespace
}  // namespace tessaro
