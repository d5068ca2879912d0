/*
 * Keeps one path under a mutex; exchanging it for nullopt lets only one caller take it.
 */
#include "update/pending_open.hpp"

#include <utility>

namespace tessaro {

void PendingOpen::put(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

std::optional<std::filesystem::path> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(path_, std::nullopt);
}

}  // namespace tessaro
