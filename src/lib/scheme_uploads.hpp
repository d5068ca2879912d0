// Large bodies of calls over the scheme, sent in parts: WebKit copies a request body several
// times on its way to the core, and a body of a hundred megabytes costs the page a long stall
// and the window process a few payloads of memory. Parts of a few megabytes are cheap to carry;
// they are kept here until the call that completes the body arrives, which then runs exactly as
// if the whole body had come with it (same arguments, checks and messages). Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "grants/file_limits.hpp"

namespace tessaro {

// "<upload id>/<number>", as the part headers carry it. Null when malformed.
struct UploadRef {
  std::string id;
  std::size_t number = 0;
};
std::optional<UploadRef> parse_upload_ref(std::string_view text);

class SchemeUploads {
 public:
  using Clock = std::chrono::steady_clock;

  // Parts left this long without the call that completes them are dropped (the page that sent
  // them was reloaded or closed).
  static constexpr std::chrono::seconds kAbandonedAfter{120};
  // What all uploads may hold together: two bodies at the largest text a command takes (a
  // project file at its limit), and then some. Only a page that never completes its uploads
  // reaches it.
  static constexpr std::size_t kMaxHeldBytes = std::size_t{2} * kProjectLimitBytes + (64 << 20);

  explicit SchemeUploads(std::size_t max_held_bytes = kMaxHeldBytes) : max_held_(max_held_bytes) {}

  // Keeps part `index` of upload `id`.
  Status add(const std::string& id, std::size_t index, std::string bytes,
             Clock::time_point now = Clock::now());

  // The body of upload `id`: its parts 0 .. count-1 in order, then `last`. The upload is gone
  // afterwards, whatever the outcome.
  Result<std::string> take(const std::string& id, std::size_t count, std::string last);

  std::size_t held_bytes() const;

 private:
  struct Upload {
    std::map<std::size_t, std::string> parts;
    std::size_t bytes = 0;
    Clock::time_point touched;
  };
  void drop_abandoned(Clock::time_point now);

  mutable std::mutex mutex_;
  std::map<std::string, Upload> uploads_;
  std::size_t held_ = 0;
  const std::size_t max_held_;
};

}  // namespace tessaro
