#include "platform/tool_runner.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessaro::platform
