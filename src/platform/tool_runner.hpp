// Runs an external executable with an argument list (no shell), standard input closed,
// and collects what it prints.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace tessaro::platform {

// The most of each stream that is kept. A tool that prints more is still read to its end (so it
// never blocks on a full pipe), the rest is dropped and `kToolOutputCutNote` ends the text.
inline constexpr std::size_t kToolOutputLimit = 1024 * 1024;
inline constexpr const char* kToolOutputCutNote = "\n[output cut: only the first 1 MB is kept]";

struct ToolOutput {
  bool exited = false;  // false when ended by a signal
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Fails only when the program cannot be started; the message is the system's error text.
// The program and whatever it starts run in a process group of their own.
Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args);

// For the end of the application: kills every tool still running (with what it started), so
// their runs end as killed by a signal, and refuses to start any tool afterwards.
void stop_all_tools();

}  // namespace tessaro::platform
