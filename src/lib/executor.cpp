#include "lib/executor.hpp"

namespace tessaro {

JobQueue::JobQueue(unsigned threads) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

JobQueue::~JobQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void JobQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (dropping_) return;  // `job` goes away outside the lock, below
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void JobQueue::drop_waiting() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropping_ = true;
    dropped.swap(jobs_);
  }
  // Destroyed outside the lock: a job's captures may take locks of their own.
}

void JobQueue::serve() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping and drained
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace tessaro
