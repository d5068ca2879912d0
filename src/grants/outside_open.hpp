// Project files handed to the application from outside it: named on the command line, or
// opened with it from the file manager. Each counts as picked by the user in the Open Project
// dialog; what is not a readable project file is refused and nothing is granted for it.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "grants/vault.hpp"

namespace tessaro {

struct OutsideOpen {
  std::string path;                  // as the page names it
  std::optional<std::string> error;  // the user's message when it was refused
};

// Grants `path` as the open dialog grants a picked project file and adds it to the recent
// projects, or says why not: not absolute, not named *.tessaro, not a regular file, not
// readable, or a place the path policy keeps from the page.
OutsideOpen admit_outside_project(Vault& vault, const std::filesystem::path& path);

// What was admitted and not yet taken by the page, in arrival order. Safe from any thread.
class OutsideOpens {
 public:
  void add(std::vector<OutsideOpen> opens);
  std::vector<OutsideOpen> take();

 private:
  std::mutex mutex_;
  std::vector<OutsideOpen> waiting_;
};

}  // namespace tessaro
