/*
 * Checks how a received body is shortened for quoting and how a size limit is put into words.
 */
#include "net/answer_limits.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(QuotedBody, ShortBodiesAreQuotedWholeAndMadeValid) {
  EXPECT_EQ(quoted_body(""), "");
  EXPECT_EQ(quoted_body("{\"error\":\"invalid x-api-key\"}"), "{\"error\":\"invalid x-api-key\"}");
  EXPECT_EQ(quoted_body("bad \xff byte"), "bad \xef\xbf\xbd byte");
  EXPECT_EQ(quoted_body(std::string(4000, 'a')), std::string(4000, 'a'));
}

TEST(QuotedBody, LongBodiesAreCutAtACharacterBoundary) {
  EXPECT_EQ(quoted_body(std::string(4001, 'a')),
            std::string(4000, 'a') + "\xE2\x80\xA6 [1 more bytes]");
  // "é" is two bytes at 3999 and 4000: a cut after 4000 bytes would split it.
  const std::string accented = std::string(3999, 'a') + "\xC3\xA9" + std::string(5000, 'b');
  // The text is 3999 + 2 + 5000 = 9001 bytes. Cutting before the é keeps 3999, so both of its
  // bytes count among the 5002 left out.
  EXPECT_EQ(quoted_body(accented), std::string(3999, 'a') + "\xE2\x80\xA6 [5002 more bytes]");
  const std::string html = "<html>" + std::string(2 * 1024 * 1024, 'x');
  // The bound leaves at most 99 bytes for the note that follows the 4000 kept.
  EXPECT_LT(quoted_body(html).size(), 4100u);
}

TEST(AnswerTooLarge, NamesTheLimitInMegabytes) {
  EXPECT_EQ(answer_too_large(kModelAnswerLimit), "the answer is larger than 32 MB");
  EXPECT_EQ(answer_too_large(kTranscriptAnswerLimit), "the answer is larger than 64 MB");
  EXPECT_EQ(answer_too_large(kSmallAnswerLimit), "the answer is larger than 1 MB");
  EXPECT_EQ(answer_too_large(1000), "the answer is larger than 1000 bytes");
}

}  // namespace
}  // namespace tessaro
