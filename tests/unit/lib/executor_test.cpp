#include "lib/executor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace tessaro {
namespace {

TEST(Executor, SynchronousJobsRunOneAtATimeInArrivalOrder) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  {
    Executor executor(4);
    for (int i = 0; i < 200; ++i) {
      executor.run_sync([&, i] {
        const int now = ++running;
        int seen = most_at_once.load();
        while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) {
        }
        order.push_back(i);  // only ever touched by the command thread
        --running;
      });
    }
  }  // the destructor drains the queues
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(most_at_once.load(), 1);
}

TEST(Executor, AsynchronousJobsOverlapAndDoNotHoldUpSynchronousOnes) {
  // Two asynchronous jobs that each wait for the other can only finish when they overlap.
  std::promise<void> first_started, second_started;
  std::promise<void> a_done, b_done, sync_done;
  std::shared_future<void> first = first_started.get_future().share();
  std::shared_future<void> second = second_started.get_future().share();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Declared last so its threads are joined before what they touch goes away.
  Executor executor(4);

  executor.run_async([&] {
    first_started.set_value();
    second.wait();
    released.wait();
    a_done.set_value();
  });
  executor.run_async([&] {
    second_started.set_value();
    first.wait();
    released.wait();
    b_done.set_value();
  });
  // A synchronous call is answered while both asynchronous ones are still blocked.
  executor.run_sync([&] { sync_done.set_value(); });
  const auto guard = std::chrono::seconds(30);  // deadlock guard, not a speed check
  ASSERT_EQ(sync_done.get_future().wait_for(guard), std::future_status::ready);
  ASSERT_EQ(first.wait_for(guard), std::future_status::ready);
  ASSERT_EQ(second.wait_for(guard), std::future_status::ready);
  release.set_value();
  EXPECT_EQ(a_done.get_future().wait_for(guard), std::future_status::ready);
  EXPECT_EQ(b_done.get_future().wait_for(guard), std::future_status::ready);
}

TEST(Executor, AnOpenDialogTakesNoWorkerFromTheAsynchronousCalls) {
  // Everything the calls touch is declared before the executor, so it outlives the threads
  // that are still returning from a wait or a set_value when the test ends.
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  std::promise<void> dialog_open;
  std::promise<void> first_started, second_started, first_done, second_done;
  std::shared_future<void> first = first_started.get_future().share();
  std::shared_future<void> second = second_started.get_future().share();
  Executor executor(2);
  // Answers the dialog however the test ends, so the executor's threads can be joined.
  struct AnswerOnExit {
    std::promise<void>& answer;
    ~AnswerOnExit() {
      try {
        answer.set_value();
      } catch (const std::future_error&) {
      }
    }
  } answer_on_exit{answer};
  executor.run_dialog([&] {
    dialog_open.set_value();
    answered.wait();
  });
  const auto guard = std::chrono::seconds(30);  // deadlock guard, not a speed check
  ASSERT_EQ(dialog_open.get_future().wait_for(guard), std::future_status::ready);
  // As many asynchronous calls as there are workers, each waiting for the other: they finish
  // only when every worker is free for them while the dialog stays open.
  executor.run_async([&] {
    first_started.set_value();
    second.wait();
    first_done.set_value();
  });
  executor.run_async([&] {
    second_started.set_value();
    first.wait();
    second_done.set_value();
  });
  EXPECT_EQ(first_done.get_future().wait_for(guard), std::future_status::ready);
  EXPECT_EQ(second_done.get_future().wait_for(guard), std::future_status::ready);
}

TEST(Executor, AfterTheWindowClosedWaitingAsynchronousCallsAreDroppedButSynchronousOnesRun) {
  std::atomic<int> async_ran{0};
  std::atomic<int> dialogs_ran{0};
  std::atomic<int> sync_ran{0};
  {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    Executor executor(1);  // last, so its threads are joined before what they touch goes away
    // Keeps the only worker and the dialog thread busy, so the calls below wait in the queues.
    executor.run_async([&] {
      busy.set_value();
      released.wait();
    });
    executor.run_dialog([&] { released.wait(); });
    busy.get_future().wait();
    for (int i = 0; i < 3; ++i) {
      executor.run_async([&] { ++async_ran; });
      executor.run_dialog([&] { ++dialogs_ran; });
      executor.run_sync([&] { ++sync_ran; });
    }
    executor.drop_waiting_calls();
    executor.run_async([&] { ++async_ran; });  // the intake may still post after the close
    executor.run_dialog([&] { ++dialogs_ran; });
    executor.run_sync([&] { ++sync_ran; });
    release.set_value();
  }  // the destructor joins
  EXPECT_EQ(async_ran.load(), 0);
  EXPECT_EQ(dialogs_ran.load(), 0);
  EXPECT_EQ(sync_ran.load(), 4);
}

}  // namespace
}  // namespace tessaro
