#include "platform/tool_runner.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace tessaro::platform {
namespace {

TEST(RunTool, PassesArgumentsVerbatimWithoutAShell) {
  auto output = run_tool("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", "*", ""});
  ASSERT_TRUE(output) << output.error();
  EXPECT_TRUE(output->exited);
  EXPECT_EQ(output->exit_code, 0);
  EXPECT_EQ(output->out, "a b|$HOME|*||");
}

TEST(RunTool, CollectsBothStreamsAndTheExitCode) {
  auto output = run_tool("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->out, "out\n");
  EXPECT_EQ(output->err, "err\n");
  EXPECT_TRUE(output->exited);
  EXPECT_EQ(output->exit_code, 3);
}

// A child that fills the error pipe before writing anything else would deadlock a reader that
// waits on standard output first.
TEST(RunTool, LargeOutputOnBothStreamsDoesNotBlock) {
  auto output = run_tool("/bin/sh", {"-c",
                                     "head -c 300000 /dev/zero | tr '\\0' e >&2; "
                                     "head -c 200000 /dev/zero | tr '\\0' o"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->err.size(), 300000u);
  EXPECT_EQ(output->out.size(), 200000u);
}

// A chatty tool is read to its end, but only the first megabyte of each stream is kept.
TEST(RunTool, KeepsOnlyTheStartOfALongOutput) {
  auto output = run_tool("/bin/sh", {"-c",
                                     "head -c 3000000 /dev/zero | tr '\\0' e >&2; "
                                     "head -c 1048576 /dev/zero | tr '\\0' o; echo done >&2"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_TRUE(output->exited);
  EXPECT_EQ(output->exit_code, 0);
  const std::string note = "\n[output cut: only the first 1 MB is kept]";
  EXPECT_EQ(output->err, std::string(1048576, 'e') + note);
  EXPECT_EQ(output->out, std::string(1048576, 'o'));  // exactly the limit: nothing cut
}

TEST(RunTool, StandardInputIsEmpty) {
  auto output = run_tool("/bin/sh", {"-c", "wc -c"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->out, "0\n");
}

TEST(RunTool, ReportsASignalAsNotExited) {
  auto output = run_tool("/bin/sh", {"-c", "kill -9 $$"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_FALSE(output->exited);
}

TEST(RunTool, AProgramThatCannotStartIsAnError) {
  auto missing = run_tool("/nonexistent/codesign", {"--verify"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  // The name is not looked up in PATH.
  EXPECT_FALSE(run_tool("sh", {"-c", "true"}));
}

// A tool handed the file that was checked reads that file, whatever is renamed over its path
// after the check; it inherits that one descriptor and no other.
TEST(RunTool, HandsOverTheOpenFileAsDescriptor3) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("tool-runner-fd-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto put = [](const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  };
  const fs::path checked = folder / "checked.mov";
  const fs::path decoy = folder / "decoy.mov";
  const fs::path other = folder / "other.mov";
  put(other, "other");
  const int other_fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other_fd, 0);
  // The script renames the decoy over the checked path, then reads what it was handed, then
  // names every file it has open.
  const std::string script =
      "mv -f \"$0\" \"$1\"; cat /dev/fd/3; for f in /proc/$$/fd/*; do readlink \"$f\" || :; done "
      ">&2";
  for (const bool numbered_3 : {false, true}) {
    SCOPED_TRACE(numbered_3 ? "handed descriptor numbered 3" : "handed descriptor above 3");
    put(checked, "checked bytes");
    put(decoy, "decoy bytes");
    int fd = ::open(checked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int saved_3 = -1;
    if (numbered_3) {
      // Whatever this process has as 3 is kept aside and put back afterwards.
      saved_3 = ::fcntl(3, F_DUPFD_CLOEXEC, 10);
      ASSERT_EQ(::dup3(fd, 3, O_CLOEXEC), 3);
      ::close(fd);
      fd = 3;
    }
    auto output = run_tool("/bin/sh", {"-c", script, decoy.string(), checked.string()}, fd);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 0) << output->err;
    EXPECT_EQ(output->out, "checked bytes");
    EXPECT_EQ(output->err.find(other.string()), std::string::npos) << output->err;
    // The caller's descriptor is still its own: open, and still closed on exec.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
    ::close(fd);
    if (saved_3 >= 0) {
      ::dup3(saved_3, 3, O_CLOEXEC);
      ::close(saved_3);
    }
  }
  ::close(other_fd);
  fs::remove_all(folder);
}

TEST(RunTool, ADescriptorThatIsNotOpenIsAnError) {
  // A number far above those the run's own pipes take, so that none of them reuses it.
  const int open_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open_fd, 0);
  const int closed = ::fcntl(open_fd, F_DUPFD_CLOEXEC, 900);
  ASSERT_GE(closed, 900);
  ::close(open_fd);
  ::close(closed);
  for (const int fd : {-1, closed}) {
    auto output = run_tool("/bin/sh", {"-c", "true"}, fd);
    ASSERT_FALSE(output) << fd;
    EXPECT_EQ(output.error(), "Bad file descriptor") << fd;
  }
}

// One run stopped from another thread ends as killed with what it started (the shell's own
// sleep), a stop that comes first keeps the tool from starting, and niceness is the tool's.
// The niceness is given to the tool just after it starts, so the shell waits a little for it
// before it says what it has.
TEST(RunTool, AToolStopEndsItsOwnRunAndKeepsAStoppedOneFromStarting) {
  const auto marker =
      std::filesystem::temp_directory_path() / ("tool-stop-started-" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  ToolStop stop;
  auto running = std::async(std::launch::async, [&] {
    return run_tool("/bin/sh",
                    {"-c",
                     "i=0; while [ \"$(nice)\" != 7 ] && [ $i -lt 500 ]; do i=$((i+1)); "
                     "sleep 0.01; done; nice > \"$0\"; sleep 60; echo finished",
                     marker.string()},
                    input, stop, 7);
  });
  while (!std::filesystem::exists(marker) || std::filesystem::file_size(marker) == 0) {
    ASSERT_NE(running.wait_for(std::chrono::milliseconds(20)), std::future_status::ready);
  }
  std::ifstream niceness(marker);
  int nice_value = -1;
  niceness >> nice_value;
  EXPECT_EQ(nice_value, 7);
  std::filesystem::remove(marker);
  stop.stop();
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto output = running.get();
  ASSERT_TRUE(output) << output.error();
  EXPECT_FALSE(output->exited);
  EXPECT_EQ(output->out.find("finished"), std::string::npos);

  ToolStop early;
  early.stop();
  auto refused = run_tool("/bin/sh", {"-c", "touch \"$0\"", marker.string()}, input, early, 0);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Other runs are untouched by either stop.
  auto other = run_tool("/bin/sh", {"-c", "echo fine"});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->out, "fine\n");
  ::close(input);
}

// Last, since the stop holds for the rest of the process: a tool that would run for a minute,
// with a child of its own holding the output pipes, ends as killed, and no tool starts after.
TEST(RunTool, StopAllToolsKillsRunningToolsWithTheirChildrenAndRefusesNewOnes) {
  const auto marker = std::filesystem::temp_directory_path() /
                      ("tool-runner-started-" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  auto running = std::async(std::launch::async, [&] {
    return run_tool("/bin/sh", {"-c", "touch \"$0\"; sleep 60; echo finished", marker.string()});
  });
  while (!std::filesystem::exists(marker)) {
    ASSERT_NE(running.wait_for(std::chrono::milliseconds(20)), std::future_status::ready);
  }
  std::filesystem::remove(marker);
  stop_all_tools();
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto output = running.get();
  ASSERT_TRUE(output) << output.error();
  EXPECT_FALSE(output->exited);
  EXPECT_EQ(output->out.find("finished"), std::string::npos);

  auto refused = run_tool("/bin/sh", {"-c", "true"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the application is closing");
}

}  // namespace
}  // namespace tessaro::platform
