// Native file dialogs. `show` blocks the calling (worker) thread until the user answers;
// the dialog itself runs on the UI thread, and the caller holds no lock meanwhile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::platform {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct DialogRequest {
  enum class Kind { open_files, open_folders, save };
  Kind kind = Kind::open_files;
  bool multiple = false;
  std::optional<std::string> title;
  std::vector<DialogFilter> filters;
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::string> preset_name;
};

// One picked entry: a file-system path, or the reason it is not one.
struct PickedEntry {
  std::optional<std::filesystem::path> path;
  std::string error;
};

struct DialogAnswer {
  enum class Outcome { picked, cancelled, closed_without_answer };
  Outcome outcome = Outcome::cancelled;
  std::vector<PickedEntry> entries;  // in the order the dialog returned them
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual DialogAnswer show(const DialogRequest& request) = 0;
};

}  // namespace tessaro::platform
