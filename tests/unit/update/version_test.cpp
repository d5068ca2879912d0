/*
 * Pins down how an update's claimed version is judged: text is parsed into numbers, compared with
 * the running version, and formatted back for messages. Missing positions count as zero in
 * comparisons but are not added when parsing or formatting. Refusals are compared word for word,
 * so changing a message means changing these tests too.
 */
#include "update/version.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ParseClaimedVersion, ReadsOneToFourGroups) {
  const struct {
    const char* text;
    VersionNumbers numbers;
  } cases[] = {
      {"7", {7}},
      {"1.2", {1, 2}},
      {"1.2.3", {1, 2, 3}},
      {"1.2.3.4", {1, 2, 3, 4}},
      {"1.02", {1, 2}},
      {"18446744073709551615", {18446744073709551615ull}},
      {"0000000000000000000000001", {1}},  // leading zeros do not count towards overflow
  };
  for (const auto& c : cases) {
    auto parsed = parse_claimed_version(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.numbers) << c.text;
  }
}

TEST(ParseClaimedVersion, RefusesMalformedText) {
  // 18446744073709551616 is one past the 64-bit maximum. The last value catches a weaker overflow
  // check: multiplying 12345678901234567890 by ten and adding one wraps to 12776324570088369205,
  // which is still larger than before, so looking for a drop would miss it.
  for (const char* text :
       {"", ".", "1.", ".1", "1..2", "v1.2", "1.2.3.4.5", "1.2a", "1 .2", " 1.2", "1.2\n", "+1",
        "-1", "1,2", "\xd9\xa1",  // Arabic-Indic digit
        "18446744073709551616", "100000000000000000000", "123456789012345678901"}) {
    auto parsed = parse_claimed_version(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), "The update's version number is malformed.");
  }
}

TEST(FormatVersion, JoinsDecimalNumbers) {
  EXPECT_EQ(format_version({1, 2, 3}), "1.2.3");
  EXPECT_EQ(format_version({1, 2}), "1.2");
  EXPECT_EQ(format_version({18446744073709551615ull, 0}), "18446744073709551615.0");
}

TEST(RequireStrictlyNewer, AcceptsOnlyNewer) {
  const VersionNumbers running{1, 2, 9};
  for (const VersionNumbers& claimed : {VersionNumbers{1, 2, 10}, VersionNumbers{1, 2, 9, 1},
                                        VersionNumbers{2}, VersionNumbers{1, 3, 0}}) {
    EXPECT_TRUE(require_strictly_newer(claimed, running)) << format_version(claimed);
  }
}

TEST(RequireStrictlyNewer, RefusesSameVersionWithMissingPositionsAsZero) {
  auto refused = require_strictly_newer({1, 2}, {1, 2, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Refusing this update: it is version 1.2, which is the version you're already running. "
            "Nothing was downloaded.");
  EXPECT_FALSE(require_strictly_newer({1, 2, 3, 0}, {1, 2, 3}));
}

TEST(RequireStrictlyNewer, RefusesOlderNamingBothVersions) {
  // As text 1.2.3 would sort after 1.10.0; as numbers 2 is below 10, so it is older.
  auto refused = require_strictly_newer({1, 2, 3}, {1, 10, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Refusing this update: it is version 1.2.3, which is older than the 1.10.0 you're "
            "running. Nothing was downloaded. If you meant to go back to an older version, install "
            "it by hand.");
}

TEST(RunningVersion, IsTheBuildVersionAsThreeNumbers) {
  const VersionNumbers running = running_version();
  ASSERT_EQ(running.size(), 3u);
  EXPECT_EQ(format_version(running), TESSARO_VERSION);
}

}  // namespace
}  // namespace tessaro
