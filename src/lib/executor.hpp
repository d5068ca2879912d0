// Where calls run: synchronous commands one at a time in arrival order on one command thread,
// asynchronous ones on a fixed pool of workers. Neither is the UI thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro {

// A FIFO of jobs served by a fixed number of threads. With one thread it is a serial queue.
class JobQueue {
 public:
  explicit JobQueue(unsigned threads);
  ~JobQueue();  // finishes the jobs already queued, then joins
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  void post(std::function<void()> job);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class Executor {
 public:
  explicit Executor(unsigned workers = 4) : workers_(workers), command_thread_(1), intake_(1) {}
  // Reading a call (parsing up to a hundred megabytes of JSON) happens here, in arrival order,
  // so that neither the UI thread nor the calls already running wait for it.
  void run_intake(std::function<void()> job) { intake_.post(std::move(job)); }
  void run_sync(std::function<void()> job) { command_thread_.post(std::move(job)); }
  void run_async(std::function<void()> job) { workers_.post(std::move(job)); }

 private:
  // Destroyed in reverse order: the intake drains first and may still post to the other two.
  JobQueue workers_;
  JobQueue command_thread_;
  JobQueue intake_;
};

}  // namespace tessaro
