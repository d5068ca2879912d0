// A save of a large project killed at any moment, spliced or whole, leaves the earlier file or
// the new one byte for byte, and the temporary files of killed saves do not pile up: the next
// save of the file removes them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "../grants/grants_fixture.hpp"
#include "grants/file_commands.hpp"
#include "lib/scheme_writes.hpp"

namespace tessaro::testing {
namespace {

// The steps that make `to` from `from` as the page sends them for one changed stretch: the
// common start and end copied, the rest sent.
struct Splice {
  std::string recipe;
  std::string data;
};
Splice splice_between(const std::string& from, const std::string& to) {
  std::size_t start = 0;
  while (start < from.size() && start < to.size() && from[start] == to[start]) ++start;
  std::size_t end = 0;
  while (end < from.size() - start && end < to.size() - start &&
         from[from.size() - 1 - end] == to[to.size() - 1 - end]) {
    ++end;
  }
  const std::size_t sent = to.size() - start - end;
  return {"c0," + std::to_string(start) + " d" + std::to_string(sent) + " c" +
              std::to_string(from.size() - end) + "," + std::to_string(end),
          to.substr(start, sent)};
}

bool is_temporary_of(const std::string& entry, const std::string& name) {
  return entry.starts_with("." + name + ".") && entry.ends_with(".tmp");
}

using SaveKillTest = GrantsTest;

TEST_F(SaveKillTest, EveryKilledSaveLeavesTheOldOrTheNewFile) {
  const char* generated = std::getenv("TESSARO_FIVE_HOUR_PROJECT");
  ASSERT_NE(generated, nullptr) << "the generated five-hour project is named by the test command";
  const std::string earlier = read(generated);
  ASSERT_GT(earlier.size(), 10u * 1024 * 1024) << generated;
  // An edit in the middle of a transcript, as a corrected word is.
  const std::size_t at = earlier.find("\"text\": \"", earlier.size() / 2);
  ASSERT_NE(at, std::string::npos);
  const std::string next = earlier.substr(0, at + 9) + "(corrected) " + earlier.substr(at + 9);
  const Splice forward = splice_between(earlier, next);
  const Splice back = splice_between(next, earlier);

  open();
  const std::string name = "Five hours.tessaro";
  const fs::path target = home_ / "Films" / name;
  write(target, earlier);
  grant_file(target);

  // Killed up to about two saves after the saver is ready, so that kills fall in every stage
  // of the first and later saves: the time of one spliced save sets the scale.
  WrittenFiles files;
  const auto started = std::chrono::steady_clock::now();
  auto body = files.splice(vault(), target.string(),
                           files.record(target.string(), earlier.size(), text_digest(earlier)),
                           forward.recipe, forward.data);
  ASSERT_TRUE(body) << body.error();
  ASSERT_TRUE(write_text_file(vault(), target.string(), earlier));
  const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<long> delay_us(0, one_save.count() * 2 + 1000);

  int ended_on_next = 0;
  int left_temporaries = 0;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // As the app does: the file is read (and so remembered), then saved in turn spliced from
      // the last write and whole.
      std::string on_disk = read(target);
      bool is_next = on_disk == next;
      std::string last = files.record(target.string(), on_disk.size(), text_digest(on_disk));
      if (::write(ready[1], "r", 1) != 1) ::_exit(2);
      for (unsigned i = 0;; ++i) {
        const std::string& text = is_next ? earlier : next;
        Status written;
        if (i % 2 == 0) {
          const Splice& steps = is_next ? back : forward;
          auto body = files.splice(vault(), target.string(), last, steps.recipe, steps.data);
          if (!body || *body != text) ::_exit(3);
          written = write_text_file(vault(), target.string(), *body);
        } else {
          written = write_text_file(vault(), target.string(), text);
        }
        if (!written) ::_exit(4);
        last = files.record(target.string(), text.size(), text_digest(text));
        is_next = !is_next;
      }
    }
    ::close(ready[1]);
    char note = 0;
    const bool got_ready = ::read(ready[0], &note, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(got_ready) << "round " << round << ": the saver did not start";
    ASSERT_TRUE(WIFSIGNALED(status))
        << "round " << round << ": the saver stopped by itself with " << WEXITSTATUS(status);

    const std::string now = read(target);
    const bool is_earlier = now.size() == earlier.size() && now == earlier;
    const bool is_next = now.size() == next.size() && now == next;
    ASSERT_TRUE(is_earlier || is_next) << "round " << round << ": " << now.size() << " bytes";
    if (is_next) ++ended_on_next;

    // The one the killed save was writing, and one of the round before when the kill came
    // before its first save got going; never more.
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(target.parent_path())) {
      if (is_temporary_of(e.path().filename().string(), name)) ++temporaries;
    }
    ASSERT_LE(temporaries, 2) << "round " << round;
    left_temporaries += temporaries;
  }

  ASSERT_TRUE(write_text_file(vault(), target.string(), next));
  EXPECT_EQ(read(target), next);
  for (const auto& e : fs::directory_iterator(target.parent_path())) {
    EXPECT_FALSE(is_temporary_of(e.path().filename().string(), name)) << e.path();
  }
  // Notes of how the kills fell, not assertions on timing.
  RecordProperty("rounds_ending_on_the_new_file", ended_on_next);
  RecordProperty("temporaries_seen_after_kills", left_temporaries);
  std::printf(
      "[save-kill] one save %lld us; %d of 200 rounds ended on the new file; %d temporaries "
      "seen after kills\n",
      static_cast<long long>(one_save.count()), ended_on_next, left_temporaries);
}

}  // namespace
}  // namespace tessaro::testing
