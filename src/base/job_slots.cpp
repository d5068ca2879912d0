#include "base/job_slots.hpp"

#include <utility>

namespace tessaro {

JobSlots::Admission JobSlots::submit(Start start) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return Admission::refused;
    if (running_ >= running_limit_) {
      if (waiting_.size() >= waiting_limit_) return Admission::refused;
      waiting_.push_back(std::move(start));
      return Admission::waiting;
    }
    ++running_;
  }
  // Outside the lock: a start that finishes at once (or submits) must not find it held.
  start();
  return Admission::started;
}

void JobSlots::finished() {
  Start next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ > 0) --running_;
    if (closed_ || waiting_.empty() || running_ >= running_limit_) return;
    next = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
  }
  next();
}

void JobSlots::close() {
  std::deque<Start> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    dropped.swap(waiting_);
  }
  // Dropped outside the lock: what the jobs hold is released by their destructors.
}

}  // namespace tessaro
