// Spaces progress reports out to a rate people can read and a page can draw: at most one per
// interval, the first at once, and the last figure never lost, so what is shown always ends at
// the true count. Pure: the caller passes the time.
#pragma once

#include <chrono>

namespace tessaro {

class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultInterval{50};

  explicit ProgressThrottle(std::chrono::milliseconds interval = kDefaultInterval)
      : interval_(interval) {}

  // Whether the figure reached at `now` is to be reported now. A figure held back is owed
  // until the next one is reported or `owes_last()` is asked at the end.
  bool should_report(Clock::time_point now) {
    if (reported_any_ && now - last_ < interval_) {
      owed_ = true;
      return false;
    }
    reported_any_ = true;
    last_ = now;
    owed_ = false;
    return true;
  }

  // At the end of the work: whether the latest figure was held back and must still be
  // reported. Counts it as reported.
  bool owes_last() {
    const bool owed = owed_;
    owed_ = false;
    return owed;
  }

 private:
  std::chrono::milliseconds interval_;
  Clock::time_point last_{};
  bool reported_any_ = false;
  bool owed_ = false;
};

}  // namespace tessaro
