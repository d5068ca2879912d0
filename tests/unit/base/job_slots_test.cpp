// Jobs beyond the running limit wait their turn in a short line, and past it are refused.
#include "base/job_slots.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

TEST(JobSlots, TwoRunTheNextWaitInOrderAndThoseBeyondTheLineAreRefused) {
  JobSlots slots(2, 2);
  std::vector<std::string> started;
  const auto job = [&started](std::string name) {
    return [&started, name] { started.push_back(name); };
  };
  EXPECT_EQ(slots.submit(job("a")), JobSlots::Admission::started);
  EXPECT_EQ(slots.submit(job("b")), JobSlots::Admission::started);
  EXPECT_EQ(slots.submit(job("c")), JobSlots::Admission::waiting);
  EXPECT_EQ(slots.submit(job("d")), JobSlots::Admission::waiting);
  EXPECT_EQ(slots.submit(job("e")), JobSlots::Admission::refused);
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));

  slots.finished();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
  // The line has room again, but the slots are still full.
  EXPECT_EQ(slots.submit(job("f")), JobSlots::Admission::waiting);
  slots.finished();
  slots.finished();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c", "d", "f"}));
  slots.finished();
  slots.finished();
  // All slots free: the next one starts at once.
  EXPECT_EQ(slots.submit(job("g")), JobSlots::Admission::started);
  EXPECT_EQ(started.back(), "g");
}

TEST(JobSlots, ClosingDropsTheWaitingJobsUnstartedAndRefusesNewOnes) {
  JobSlots slots(1, 4);
  int runs = 0;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  EXPECT_EQ(slots.submit([&runs] { ++runs; }), JobSlots::Admission::started);
  EXPECT_EQ(slots.submit([&runs, held] { ++runs; }), JobSlots::Admission::waiting);
  held.reset();
  slots.close();
  EXPECT_TRUE(watch.expired()) << "what a dropped job holds is released";
  slots.finished();
  EXPECT_EQ(slots.submit([&runs] { ++runs; }), JobSlots::Admission::refused);
  EXPECT_EQ(runs, 1);
}

// As the shell uses it: each start hands the work to a thread that blocks until it is let go.
TEST(JobSlots, AThirdJobWaitsWhileTwoRunOnTheirThreadsAndStartsWhenOneEnds) {
  JobSlots slots(2, 8);
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int most_at_once = 0;
  int released = 0;
  std::vector<int> started;
  std::vector<std::thread> threads;
  std::mutex threads_mutex;  // a waiting job is started on the thread of the one that ended
  const auto job = [&](int id) {
    return [&, id] {
      std::lock_guard<std::mutex> hold(threads_mutex);
      threads.emplace_back([&, id] {
        {
          std::unique_lock<std::mutex> lock(mutex);
          started.push_back(id);
          ++running;
          if (running > most_at_once) most_at_once = running;
          changed.notify_all();
          changed.wait(lock, [&] { return released > 0; });
          --released;
          --running;
          changed.notify_all();
        }
        slots.finished();
      });
    };
  };
  const auto submit = [&](int id) { return slots.submit(job(id)); };
  EXPECT_EQ(submit(1), JobSlots::Admission::started);
  EXPECT_EQ(submit(2), JobSlots::Admission::started);
  EXPECT_EQ(submit(3), JobSlots::Admission::waiting);
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return running == 2; });
    EXPECT_EQ(started.size(), 2u) << "the third has not started while two run";
    released = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return started.size() == 3; });
    EXPECT_EQ(started.back(), 3);
    released += 2;
    changed.notify_all();
    changed.wait(lock, [&] { return running == 0; });
  }
  std::vector<std::thread> joined;
  {
    std::lock_guard<std::mutex> lock(threads_mutex);
    joined.swap(threads);
  }
  for (std::thread& t : joined) t.join();
  EXPECT_EQ(most_at_once, 2);
}

}  // namespace
}  // namespace tessaro
