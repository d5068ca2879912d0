// Media served to the page over the application's own scheme: short cuts of a clip's range of a
// granted file at tessaro://localhost/__preview?path=...&start=...&end=..., which is what the
// page plays: the web view's player reads no custom scheme, so the page fetches the cut (as it
// is written, when it is still being cut) and feeds it to a MediaSource or plays it from a blob:
// address. The core decides what may be served; the shell only streams it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tessaro::platform {

// The bytes of an answer that is still being made while it is sent (a cut that ffmpeg is
// writing): its length is not known until it ends. Read from one thread at a time; `abandon`
// and `wait_written` from any.
class MediaFeed {
 public:
  virtual ~MediaFeed() = default;
  // Up to `count` of the next bytes, waiting while more are still to come; 0 at the end, -1
  // when the making failed or `cancelled` turned true while waiting (checked every few
  // milliseconds).
  virtual std::ptrdiff_t read(char* buffer, std::size_t count,
                              const std::function<bool()>& cancelled) = 0;
  // The reader is gone before the end: the making stops, and what it made is not kept.
  virtual void abandon() = 0;
  // Returns once the making has ended, whatever its outcome.
  virtual void wait_written() = 0;
};

struct MediaResponse {
  int status = 403;  // 200, or the refusal's status (400, 403, 404, 500, 503)
  std::string content_type;
  // The open file (owned by the response until the shell takes it) and the bytes to send.
  int fd = -1;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t size = 0;
  // Instead of `fd`: bytes sent as they are made (`length` and `size` are then 0).
  std::shared_ptr<MediaFeed> feed;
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
        feed(std::move(other.feed)),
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
