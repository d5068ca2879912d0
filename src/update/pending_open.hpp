// The verified disk image waiting to be opened: at most one path, behind its own lock.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace tessaro {

class PendingOpen {
 public:
  // Replaces whatever was waiting.
  void put(std::filesystem::path path);
  // Takes the waiting path out, leaving the slot empty.
  std::optional<std::filesystem::path> take();

 private:
  std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace tessaro
