// Runs at most a few jobs at once and keeps a short line of others, each started in the order it
// came when a running one ends; a job that finds the line full is refused. Nothing waits on a
// thread: a job is its start function, which hands the work to a thread of its own choosing and
// returns, and the work reports `finished` when it is done. Thread-safe.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tessaro {

class JobSlots {
 public:
  using Start = std::function<void()>;
  enum class Admission { started, waiting, refused };

  JobSlots(std::size_t running, std::size_t waiting)
      : running_limit_(running), waiting_limit_(waiting) {}

  // Starts `start` now when a slot is free (on the calling thread), keeps it when the line has
  // room, or refuses it (and drops it unstarted).
  Admission submit(Start start);

  // A started job is done: its slot goes to the longest waiting job, started on this thread.
  void finished();

  // No job starts from now on: those waiting are dropped unstarted, new ones refused. Those
  // running still report `finished`.
  void close();

 private:
  std::mutex mutex_;
  const std::size_t running_limit_;
  const std::size_t waiting_limit_;
  std::size_t running_ = 0;
  std::deque<Start> waiting_;
  bool closed_ = false;
};

}  // namespace tessaro
