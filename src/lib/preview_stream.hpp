// A preview cut that is read while ffmpeg writes it: ffmpeg writes fragmented MP4 into a pipe,
// and what comes out is copied into the cut's file in the cache, from which any number of
// readers send it on as it grows. The file holds exactly what ffmpeg wrote, so once complete it
// is the kept cut of the next press.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"
#include "platform/media.hpp"
#include "platform/tool_runner.hpp"

namespace tessaro {

class GrowingCut {
 public:
  explicit GrowingCut(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // Runs `tool` with the ffmpeg output it is given (a pipe beside the file, named as ffmpeg's
  // output argument) and copies what it writes into the file until it has ended. Returns
  // whether it exited cleanly with its work done; otherwise `why` says what failed. `stop`
  // ends the tool (the copy then ends with it). Readers are told of the end by `finish`.
  bool make(const std::function<Result<platform::ToolOutput>(const std::string& output)>& tool,
            platform::ToolStop& stop, std::string& why);

  // The making is over (the cut kept or dropped): readers read to the end, or fail.
  void finish(bool complete);

  // For readers: the bytes in the file now, waiting (up to `wait`) while none past `offset` are
  // there and the making goes on.
  struct Seen {
    std::size_t written = 0;
    bool ended = false;
    bool complete = false;
  };
  template <class Rep, class Period>
  Seen wait_past(std::size_t offset, std::chrono::duration<Rep, Period> wait) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return written_ > offset || ended_; });
    return Seen{written_, ended_, complete_};
  }
  bool ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // Waits for the first bytes or the end.
  Seen wait_started();
  void wait_ended();

 private:
  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t written_ = 0;
  bool ended_ = false;
  bool complete_ = false;
};

// One answer's reading of a growing cut, from its start. `on_abandon` runs when the answer is
// dropped before the cut has ended (the press that started the cut stops it then).
class GrowingCutReader : public platform::MediaFeed {
 public:
  GrowingCutReader(std::shared_ptr<GrowingCut> cut, int fd, std::function<void()> on_abandon);
  ~GrowingCutReader() override;
  GrowingCutReader(const GrowingCutReader&) = delete;
  GrowingCutReader& operator=(const GrowingCutReader&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t count,
                      const std::function<bool()>& cancelled) override;
  void abandon() override;
  void wait_written() override;

 private:
  std::shared_ptr<GrowingCut> cut_;
  int fd_;
  std::size_t offset_ = 0;
  std::function<void()> on_abandon_;
};

}  // namespace tessaro
