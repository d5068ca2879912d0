/*
 * Checks that closing a gate blocks until admitted jobs have left, and that enter is refused from
 * then on.
 */
#include "lib/job_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tessaro {
namespace {

TEST(JobGate, ClosingWaitsForAdmittedJobsAndRefusesLaterOnes) {
  JobGate gate;
  ASSERT_TRUE(gate.enter());
  std::atomic<bool> left{false};
  std::thread job([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before leave, since leave is what lets close_and_wait return and the flag be read.
    left = true;
    gate.leave();
  });
  gate.close_and_wait();
  EXPECT_TRUE(left.load());
  EXPECT_FALSE(gate.enter());
  job.join();
}

TEST(JobGate, ClosingWithNothingRunningReturnsAtOnce) {
  JobGate gate;
  ASSERT_TRUE(gate.enter());
  gate.leave();
  gate.close_and_wait();
  EXPECT_FALSE(gate.enter());
}

}  // namespace
}  // namespace tessaro
