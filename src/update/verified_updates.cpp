#include "update/verified_updates.hpp"

#include <algorithm>

namespace tessaro {

void VerifiedUpdates::remember(const UpdateManifest& manifest) {
  auto digest = normalize_sha256(manifest.sha256);
  if (!digest) return;  // a verified manifest always has one; nothing to accept otherwise
  std::lock_guard lock(mutex_);
  if (entries_.size() == kKept) entries_.erase(entries_.begin());
  entries_.push_back({manifest.url, std::move(*digest), manifest.version});
}

bool VerifiedUpdates::contains(std::string_view url, std::string_view sha256,
                               std::string_view version) const {
  auto digest = normalize_sha256(sha256);
  if (!digest) return false;
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.url == url && e.sha256 == *digest && e.version == version;
  });
}

}  // namespace tessaro
