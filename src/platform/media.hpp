// Media served to the page over the application's own scheme: short cuts of a clip's range of a
// granted file at tessaro://localhost/__preview?path=...&start=...&end=..., which is what the
// page plays: the web view's player reads no custom scheme, so the page fetches the cut and
// plays it from a blob: address. The core decides what may be served; the shell only streams it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaro::platform {

struct MediaResponse {
  int status = 403;  // 200, or the refusal's status (400, 403, 404, 500, 503)
  std::string content_type;
  // The open file (owned by the response until the shell takes it) and the bytes to send.
  int fd = -1;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t size = 0;
  // With a refusal: the message, sent as the body.
  std::string message;

  MediaResponse() = default;
  MediaResponse(MediaResponse&& other) noexcept
      : status(other.status),
        content_type(std::move(other.content_type)),
        fd(std::exchange(other.fd, -1)),
        offset(other.offset),
        length(other.length),
        size(other.size),
        message(std::move(other.message)) {}
  MediaResponse& operator=(MediaResponse&&) = delete;
  MediaResponse(const MediaResponse&) = delete;
  MediaResponse& operator=(const MediaResponse&) = delete;
  ~MediaResponse() {
    if (fd >= 0) ::close(fd);
  }
  // Hands the file over; the response no longer closes it.
  int take_fd() { return std::exchange(fd, -1); }
};

// Answers one media request from the query of its address.
using MediaHandler = std::function<MediaResponse(std::string_view query)>;

}  // namespace tessaro::platform
