#include "base/progress_throttle.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

using std::chrono::milliseconds;

// Feeds figures 1..n at the given times and returns the figures reported, the owed last one
// included, as a download reports them.
std::vector<int> reported(const std::vector<int>& at_ms) {
  ProgressThrottle throttle;
  const auto start = ProgressThrottle::Clock::time_point{} + std::chrono::hours(1);
  std::vector<int> out;
  int figure = 0;
  for (int ms : at_ms) {
    ++figure;
    if (throttle.should_report(start + milliseconds(ms))) out.push_back(figure);
  }
  if (throttle.owes_last()) out.push_back(figure);
  return out;
}

TEST(ProgressThrottle, ReportsAtMostOncePerIntervalAndNeverLosesTheLastFigure) {
  // A burst: the first at once, then one per 50 ms, and the held-back last one at the end.
  EXPECT_EQ(reported({0, 1, 2, 49, 50, 60, 99, 100, 101}), (std::vector<int>{1, 5, 8, 9}));
  // The last figure already reported is not reported twice.
  EXPECT_EQ(reported({0, 10, 60}), (std::vector<int>{1, 3}));
  // A single piece: one report.
  EXPECT_EQ(reported({0}), (std::vector<int>{1}));
  // Nothing arrived: nothing to report.
  EXPECT_EQ(reported({}), (std::vector<int>{}));
  // Slow pieces are each reported.
  EXPECT_EQ(reported({0, 100, 200, 300}), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ProgressThrottle, AGigabyteInSmallPiecesGivesAHumanRate) {
  // 1 GiB in 16 KiB pieces over 10 seconds: 65536 pieces, at most 20 reports a second.
  ProgressThrottle throttle;
  const auto start = ProgressThrottle::Clock::time_point{};
  int reports = 0;
  const int pieces = 65536;
  for (int i = 0; i < pieces; ++i) {
    const auto now = start + std::chrono::microseconds(static_cast<long>(i) * 10'000'000 / pieces);
    if (throttle.should_report(now)) ++reports;
  }
  if (throttle.owes_last()) ++reports;
  EXPECT_LE(reports, 10 * 20 + 1);
  EXPECT_GE(reports, 10 * 20 - 1);
}

}  // namespace
}  // namespace tessaro
