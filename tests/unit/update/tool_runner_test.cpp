#include "platform/tool_runner.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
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
