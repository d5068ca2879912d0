/*
 * Lets readers follow a cut while it is being written. GrowingCut::make runs the tool on a second
 * thread and copies the pipe into the file on the calling one, raising `written_` only once the
 * bytes are in the file; a GrowingCutReader waits for that count to pass its offset and reads up
 * to it. The mutex guards the count and the two end flags. make does not announce the end: its
 * caller has to call finish whatever make returned, or wait_ended would not return.
 */
#include "lib/preview_stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

namespace tessaro {

namespace {

// write may take only part of the bytes, so the rest is offered again until none is left.
bool write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

bool GrowingCut::make(
    const std::function<Result<platform::ToolOutput>(const std::string& output)>& tool,
    platform::ToolStop& stop, std::string& why) {
  // Beside the cut, so a pipe left by a crash goes with the cache's other leftovers.
  const std::string pipe = file_.string() + ".pipe";
  ::unlink(pipe.c_str());
  // mkfifo fails on a name that exists, hence the unlink before it.
  if (::mkfifo(pipe.c_str(), 0600) != 0) {
    why = std::string("no pipe for the cut: ") + std::strerror(errno);
    return false;
  }
  // Open before ffmpeg starts, without waiting for it: its own open of the pipe then never
  // blocks, and a poll sees nothing until it writes or has gone.
  const int in = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int out = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0 || out < 0) {
    why = std::string("the cut cannot be written: ") + std::strerror(errno);
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    ::unlink(pipe.c_str());
    return false;
  }
  // Written by the runner thread and read only after the join, so it needs no lock.
  Result<platform::ToolOutput> run = platform::ToolOutput{};
  std::thread runner([&] {
    run = tool("file:" + pipe);
    // A tool that ended before opening its output leaves the pipe without a writer the poll
    // would see go: one comes and goes so the copy ends.
    const int wake = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (wake >= 0) ::close(wake);
  });
  bool copied = true;
  std::vector<char> chunk(64 * 1024);
  while (true) {
    // Without this wait, a read before ffmpeg has opened the pipe would return 0, which the loop
    // takes as the end.
    pollfd ready{in, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const ssize_t got = ::read(in, chunk.data(), chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    // After a failed write the loop keeps reading and discards the bytes, so the tool does not
    // hang on a full pipe while it is being stopped.
    if (copied && !write_all(out, chunk.data(), static_cast<std::size_t>(got))) {
      why = std::string("the cut cannot be written: ") + std::strerror(errno);
      copied = false;
      stop.stop();
    }
    if (copied) {
      std::lock_guard lock(mutex_);
      written_ += static_cast<std::size_t>(got);
      changed_.notify_all();
    }
  }
  runner.join();
  ::close(in);
  ::close(out);
  ::unlink(pipe.c_str());
  // `why` already holds the write error, which the stopped tool's own failure must not replace.
  if (!copied) return false;
  if (!run || !run->exited || run->exit_code != 0) {
    why = run ? lossy_utf8(run->err) : run.error();
    if (why.empty()) why = "ended by a signal";
    return false;
  }
  return true;
}

void GrowingCut::finish(bool complete) {
  {
    // Both flags change under one lock, so no waiter sees the end without its outcome.
    std::lock_guard lock(mutex_);
    ended_ = true;
    complete_ = complete;
  }
  changed_.notify_all();
}

GrowingCut::Seen GrowingCut::wait_started() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_ > 0 || ended_; });
  return Seen{written_, ended_, complete_};
}

void GrowingCut::wait_ended() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ended_; });
}

GrowingCutReader::GrowingCutReader(std::shared_ptr<GrowingCut> cut, int fd,
                                   std::function<void()> on_abandon)
    : cut_(std::move(cut)), fd_(fd), on_abandon_(std::move(on_abandon)) {}

GrowingCutReader::~GrowingCutReader() {
  abandon();
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t GrowingCutReader::read(char* buffer, std::size_t count,
                                      const std::function<bool()>& cancelled) {
  using namespace std::chrono_literals;
  while (true) {
    // The short wait lets `cancelled` be asked about every 20 ms while no bytes come.
    const GrowingCut::Seen seen = cut_->wait_past(offset_, 20ms);
    if (seen.written > offset_) {
      // Bytes are served before the end is looked at, so a slow reader still gets the rest. With
      // 5000 written and an offset of 1000, at most 4000 are read.
      if (count > seen.written - offset_) count = seen.written - offset_;
      while (true) {
        const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(offset_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        offset_ += static_cast<std::size_t>(got);
        return got;
      }
    }
    if (seen.ended) return seen.complete ? 0 : -1;
    if (cancelled && cancelled()) return -1;
  }
}

void GrowingCutReader::abandon() {
  if (!on_abandon_) return;
  // Taken out before it runs, so a second call, such as the destructor's, does nothing.
  const auto stop = std::exchange(on_abandon_, nullptr);
  if (!cut_->ended()) stop();
}

void GrowingCutReader::wait_written() { cut_->wait_ended(); }

}  // namespace tessaro
