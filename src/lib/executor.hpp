// Where calls run: synchronous commands one at a time in arrival order on one command thread,
// asynchronous ones on a fixed pool of workers, and those that wait for the user's answer in a
// dialog on a thread of their own, so that an open dialog never takes a worker from the network
// calls. None of them is the UI thread.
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
  // Forgets the jobs still waiting, and every one posted later; those running finish.
  void drop_waiting();

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool dropping_ = false;
  std::vector<std::thread> threads_;
};

class Executor {
 public:
  explicit Executor(unsigned workers = 4)
      : workers_(workers), dialog_thread_(1), command_thread_(1), intake_(1) {}
  // Reading a call (parsing up to a hundred megabytes of JSON) happens here, in arrival order,
  // so that neither the UI thread nor the calls already running wait for it.
  void run_intake(std::function<void()> job) { intake_.post(std::move(job)); }
  void run_sync(std::function<void()> job) { command_thread_.post(std::move(job)); }
  void run_async(std::function<void()> job) { workers_.post(std::move(job)); }
  // Dialogs are modal: one at a time, in arrival order.
  void run_dialog(std::function<void()> job) { dialog_thread_.post(std::move(job)); }

  // The window has closed: asynchronous calls and dialogs still waiting to start are dropped
  // (nobody is left to see their answers), now and when the intake posts them later.
  // Synchronous calls still run, so a save the page sent before it closed is not lost.
  void drop_waiting_calls() {
    workers_.drop_waiting();
    dialog_thread_.drop_waiting();
  }

 private:
  // Destroyed in reverse order: the intake drains first and may still post to the others.
  JobQueue workers_;
  JobQueue dialog_thread_;
  JobQueue command_thread_;
  JobQueue intake_;
};

}  // namespace tessaro
