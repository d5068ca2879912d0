#pragma once

#include <condition_variable>
#include <mutex>

namespace tessaro {

// Admits jobs that run outside the executor (on GLib's worker threads) and lets the core wait
// for them before it goes away: a job admitted before `close_and_wait` is waited for, and one
// that starts after it is refused, so none touches the core once it is torn down.
class JobGate {
 public:
  // True when the job may run; it must then call `leave` when done.
  bool enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    ++running_;
    return true;
  }

  void leave() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    idle_.notify_all();
  }

  void close_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    closed_ = true;
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  bool closed_ = false;
};

}  // namespace tessaro
