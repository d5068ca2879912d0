// Runs an external executable with an argument list (no shell), standard input closed,
// and collects what it prints.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <mutex>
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

// Where a tool finds the file handed to it: the descriptor number it has in the tool, and the
// name the tool opens it by. The name leads to the open file itself, not to its path, so a tool
// given an already-checked file reads that file even when another is renamed over its path.
inline constexpr int kToolInputFd = 3;
inline constexpr const char* kToolInputPath = "/dev/fd/3";

// As above, with `input_fd` open in the tool as kToolInputFd: the one descriptor it inherits
// besides its standard streams (every other stays close-on-exec). The caller keeps `input_fd`.
Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args, int input_fd);

// Lets another thread end a run it did not start: `stop` kills the tool (with what it started)
// when it runs, and keeps it from starting when it has not started yet. For one run at a time.
class ToolStop {
 public:
  void stop();
  bool stopped();

 private:
  friend struct ToolStopAccess;
  std::mutex mutex_;
  pid_t group_ = -1;
  bool stopped_ = false;
};

// As above, ended early by `stop`, and run at `niceness` (0 is the application's own priority;
// higher gives way to other work) from its start.
Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args, int input_fd, ToolStop& stop,
                            int niceness);

// For the end of the application: kills every tool still running (with what it started), so
// their runs end as killed by a signal, and refuses to start any tool afterwards.
void stop_all_tools();

}  // namespace tessaro::platform
