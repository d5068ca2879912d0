// The releases this run has proved: the manifests that passed their signature check. A download
// is accepted only for one of them, so the page can start the download of what the publisher
// signed and nothing else (on a platform without code-signing checks of the image, the manifest's
// signature is all that ties an address and a digest to the publisher).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "update/manifest.hpp"

namespace tessaro {

inline constexpr std::string_view kUnverifiedDownloadMessage =
    "Refusing to download: this is not the update Tessaro checked. Check for updates again, "
    "then install from there.";

class VerifiedUpdates {
 public:
  void remember(const UpdateManifest& manifest);
  // The address and version exactly as signed; the digest in either letter case.
  bool contains(std::string_view url, std::string_view sha256, std::string_view version) const;

 private:
  // A run checks a few times at most; the oldest are forgotten beyond this.
  static constexpr std::size_t kKept = 8;
  struct Entry {
    std::string url;
    std::string sha256;  // lower case
    std::string version;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace tessaro
