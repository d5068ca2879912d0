// Runs an external executable with an argument list (no shell), standard input closed,
// and collects what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace tessaro::platform {

struct ToolOutput {
  bool exited = false;  // false when ended by a signal
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Fails only when the program cannot be started; the message is the system's error text.
Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args);

}  // namespace tessaro::platform
