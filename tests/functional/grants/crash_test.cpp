// A writer killed at any moment leaves the old or the new content, never a mixture or a
// truncated file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "base/atomic_file.hpp"
#include "grants/file_commands.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

using CrashTest = GrantsTest;

TEST_F(CrashTest, KilledWriterLeavesOldOrNewContent) {
  open();
  const fs::path target = home_ / "Films" / "River.tessaro";
  const std::string first(20 * 1024 * 1024, 'a');
  const std::string second(20 * 1024 * 1024 + 7, 'b');
  write(target, first);
  grant_file(target);

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delay_ms(0, 250);
  int rounds_with_change = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i) {
        const std::string& next = i % 2 == 0 ? second : first;
        if (i % 4 < 2) {
          (void)write_text_file(vault(), target.string(), next);
        } else {
          (void)write_file_atomically(target, next);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string now = read(target);
    const bool is_first = now.size() == first.size() && now == first;
    const bool is_second = now.size() == second.size() && now == second;
    ASSERT_TRUE(is_first || is_second) << "round " << round << ": " << now.size() << " bytes";
    if (is_second) ++rounds_with_change;
    // Temporary files of killed writers are left behind; clear them to spare the disk.
    for (const auto& e : fs::directory_iterator(target.parent_path())) {
      if (e.path().filename().string().starts_with(".")) fs::remove(e.path());
    }
  }
  // Not an assertion on timing: only a note of how many rounds caught a finished write.
  RecordProperty("rounds_ending_on_second_content", rounds_with_change);
}

}  // namespace
}  // namespace tessaro::testing
