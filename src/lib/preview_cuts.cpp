#include "lib/preview_cuts.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "base/utf8.hpp"
#include "lib/preview_route.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The range as the log names it (never the file: its path is the editor's own).
std::string range_text(double start, double end) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f to %.3f s", start, end);
  return text;
}

// What a cut depends on besides the file: its arguments with the input and output left out.
std::string settings_of(double start, double end, bool whole) {
  std::string text;
  for (const std::string& arg :
       preview_arguments(platform::kToolInputPath, start, end - start, "", whole)) {
    text += arg;
    text += '\x1f';
  }
  return text;
}

std::optional<PreviewKey> key_of(const MediaFile& file, double start, double end,
                                 bool whole = false) {
  auto stamp = stamp_of(file.fd());
  if (!stamp) return std::nullopt;
  return PreviewKey{*stamp, settings_of(start, end, whole)};
}

}  // namespace

PreviewCuts::PreviewCuts(const Vault& vault, std::unique_ptr<PreviewCache> cache, PreviewTool tool,
                         std::ostream& log)
    : vault_(vault), cache_(std::move(cache)), tool_(std::move(tool)), log_(log) {
  worker_ = std::thread([this] { work(); });
}

PreviewCuts::~PreviewCuts() { close(); }

void PreviewCuts::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_ && !worker_.joinable()) return;
    closed_ = true;
    line_.clear();
    if (running_stop_) running_stop_->stop();
    for (const auto& stop : press_stops_) stop->stop();
  }
  changed_.notify_all();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
  // The presses' cuts end with their ffmpeg stopped; their threads use this object to the end.
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return press_cuts_ == 0; });
}

std::size_t PreviewCuts::ahead_in_line() {
  std::lock_guard lock(mutex_);
  return line_.size();
}

int PreviewCuts::cut_into_cache(const MediaFile& file, PreviewCache::Making making,
                                const Range& range, const std::shared_ptr<GrowingCut>& cut,
                                platform::ToolStop& stop, int niceness, std::string& why) {
  const bool made = cut->make(
      [&](const std::string& output) {
        // The output is a pipe named as a file: preview_arguments adds the "file:" itself.
        return tool_(preview_arguments(platform::kToolInputPath, range.start,
                                       range.end - range.start, output.substr(5)),
                     file.fd(), stop, niceness);
      },
      stop, why);
  {
    // Out of the list before the file is kept or dropped: a press that finds the cut here can
    // still open its file.
    std::lock_guard lock(mutex_);
    const auto at = std::find_if(growing_.begin(), growing_.end(),
                                 [&](const auto& entry) { return entry.second == cut; });
    if (at != growing_.end()) growing_.erase(at);
  }
  int fd = -1;
  if (made) {
    fd = making.keep();
    if (fd < 0) why = "no output";
  } else {
    PreviewCache::Making dropped = std::move(making);
  }
  return fd;
}

std::shared_ptr<GrowingCut> PreviewCuts::growing_locked(const PreviewKey& key) {
  const auto at = std::find_if(growing_.begin(), growing_.end(),
                               [&](const auto& entry) { return entry.first == key; });
  return at == growing_.end() ? nullptr : at->second;
}

platform::MediaResponse PreviewCuts::stream_answer(const std::shared_ptr<GrowingCut>& cut,
                                                   const Range& range,
                                                   std::function<void()> on_abandon) {
  const int fd = ::open(cut->file().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  auto reader = std::make_shared<GrowingCutReader>(cut, fd, std::move(on_abandon));
  const GrowingCut::Seen seen = cut->wait_started();
  if (fd < 0 || seen.written == 0) {
    // Failed before its first byte (logged by its maker): refused in today's words.
    reader->abandon();
    platform::MediaResponse failed;
    failed.status = 500;
    failed.message = kPreviewFailedMessage;
    return failed;
  }
  {
    std::lock_guard lock(log_mutex_);
    log_ << "[media] preview streamed: " << range_text(range.start, range.end) << "\n"
         << std::flush;
  }
  platform::MediaResponse response;
  response.status = 200;
  response.content_type = "video/mp4";
  response.feed = std::move(reader);
  return response;
}

void PreviewCuts::press_started(const std::optional<PreviewKey>& key) {
  std::unique_lock lock(mutex_);
  ++presses_;
  // The press goes first: a cut ahead of another range gives up its place (it stays in line and
  // starts again when no press is being cut), and the press starts once it has ended, so no more
  // cuts run than the presses' slots. One of this range is waited for instead.
  // A cut ahead that a press is playing as it is written runs on beside this one.
  if (running_stop_ && !running_read_ && !(key && running_key_ && *running_key_ == *key)) {
    const auto stopped = running_stop_;
    stopped->stop();
    changed_.wait(lock, [&] { return running_stop_ != stopped; });
  }
}

void PreviewCuts::press_ended() {
  {
    std::lock_guard lock(mutex_);
    --presses_;
  }
  changed_.notify_all();
}

platform::MediaResponse PreviewCuts::answer(std::string_view query) {
  auto checked = check_preview(vault_, query);
  if (!checked.file) return preview_refusal(checked);
  const Range range{"", checked.start, checked.end};
  const auto key = key_of(*checked.file, checked.start, checked.end, checked.whole);
  press_started(key);
  // Until the press's own cut has ended when it streams one, else until it is answered.
  struct Ended {
    PreviewCuts* cuts;
    bool handed_over = false;
    ~Ended() {
      if (!handed_over) cuts->press_ended();
    }
  } ended{this};
  if (key) {
    std::shared_ptr<GrowingCut> growing;
    {
      std::lock_guard lock(mutex_);
      growing = growing_locked(*key);
    }
    // Being cut ahead (or for another press): read as it is written. A cut ahead being played
    // is not stopped when the focus moves on; once the press lets go of it, it is, if the focus
    // has left it.
    if (growing) {
      std::function<void()> let_go;
      {
        std::lock_guard lock(mutex_);
        if (running_key_ && *running_key_ == *key) {
          running_read_ = true;
          const Range ahead = *running_;
          let_go = [this, ahead, stop = running_stop_] {
            std::lock_guard lock(mutex_);
            if (running_stop_ != stop) return;
            running_read_ = false;
            if (std::find(line_.begin(), line_.end(), ahead) == line_.end()) stop->stop();
          };
        }
      }
      return stream_answer(growing, range, std::move(let_go));
    }
  }
  auto found = key ? cache_->take(*key) : PreviewCache::Found{};
  if (found.fd >= 0) {
    {
      std::lock_guard lock(log_mutex_);
      log_ << "[media] preview served from the cache: " << range_text(range.start, range.end)
           << "\n"
           << std::flush;
    }
    return preview_response(found.fd, log_);
  }
  if (!found.making) return answer_uncached(*checked.file, range, checked.whole);
  if (checked.whole) {
    // Written to the file itself: a plain MP4's index is written last, at its start's place.
    platform::ToolStop stop;
    auto run =
        tool_(preview_arguments(platform::kToolInputPath, range.start, range.end - range.start,
                                found.making->path().string(), true),
              checked.file->fd(), stop, 0);
    const bool made = run && run->exited && run->exit_code == 0;
    const int fd = made ? found.making->keep() : -1;
    std::lock_guard lock(log_mutex_);
    if (!made) {
      log_ << "[ffmpeg] preview failed: " << (run ? lossy_utf8(run->err) : run.error()) << "\n"
           << std::flush;
    } else {
      log_ << "[media] preview cut whole: " << range_text(range.start, range.end) << "\n"
           << std::flush;
    }
    return preview_response(fd, log_);
  }

  auto cut = std::make_shared<GrowingCut>(found.making->path());
  auto stop = std::make_shared<platform::ToolStop>();
  {
    std::lock_guard lock(mutex_);
    if (closed_) stop->stop();
    growing_.emplace_back(*key, cut);
    press_stops_.push_back(stop);
    ++press_cuts_;
  }
  auto file = std::make_shared<MediaFile>(std::move(*checked.file));
  auto making = std::make_shared<PreviewCache::Making>(std::move(*found.making));
  ended.handed_over = true;
  std::thread([this, file, making, range, key, cut, stop] {
    std::string why;
    const int fd = cut_into_cache(*file, std::move(*making), range, cut, *stop, 0, why);
    {
      std::lock_guard lock(log_mutex_);
      if (fd >= 0) {
        log_ << "[media] preview cut: " << range_text(range.start, range.end) << "\n";
      } else if (stop->stopped()) {
        log_ << "[media] preview stream abandoned: " << range_text(range.start, range.end) << "\n";
      } else {
        log_ << "[ffmpeg] preview failed: " << why << "\n";
      }
      log_ << std::flush;
    }
    // Readers learn the end once it is logged.
    cut->finish(fd >= 0);
    if (fd >= 0) ::close(fd);
    press_ended();
    std::lock_guard lock(mutex_);
    press_stops_.erase(std::find(press_stops_.begin(), press_stops_.end(), stop));
    --press_cuts_;
    changed_.notify_all();
  }).detach();
  return stream_answer(cut, range, [stop] { stop->stop(); });
}

platform::MediaResponse PreviewCuts::answer_uncached(const MediaFile& file, const Range& range,
                                                     bool whole) {
  std::error_code ec;
  std::string name = (fs::temp_directory_path(ec) / "tessaro-preview-XXXXXX.mp4").string();
  const int made = ec ? -1 : ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (made < 0) {
    std::lock_guard lock(log_mutex_);
    log_ << "[media] no file for a preview\n" << std::flush;
    return preview_response(-1, log_);
  }
  ::close(made);
  platform::ToolStop stop;
  auto run = tool_(preview_arguments(platform::kToolInputPath, range.start, range.end - range.start,
                                     name, whole),
                   file.fd(), stop, 0);
  // Opened before the name goes: the bytes live on until the answer closes the descriptor.
  const int fd = run && run->exited && run->exit_code == 0
                     ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                     : -1;
  ::unlink(name.c_str());
  std::lock_guard lock(log_mutex_);
  if (!run || !run->exited || run->exit_code != 0) {
    log_ << "[ffmpeg] preview failed: " << (run ? lossy_utf8(run->err) : run.error()) << "\n"
         << std::flush;
  }
  return preview_response(fd, log_);
}

std::optional<std::string> PreviewCuts::ahead(const std::string& path, double start, double end,
                                              bool first) {
  if (auto problem = preview_range_problem(start, end)) return problem;
  auto opened = open_granted_media(vault_, path);
  if (!opened.file) return std::move(opened.refusal.message);
  const Range range{path, start, end, first};
  const auto key = key_of(*opened.file, start, end);
  // Kept already (or being cut by a press): not put in line.
  const bool cut = key && cache_->has(*key);
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    if (first) {
      line_.clear();
      if (running_stop_ && running_ != range && !running_read_) running_stop_->stop();
    }
    if (!cut && std::find(line_.begin(), line_.end(), range) == line_.end()) {
      line_.push_back(range);
      while (line_.size() > kPreviewsAhead) {
        if (running_stop_ && running_ == line_.front() && !running_read_) running_stop_->stop();
        line_.pop_front();
      }
    }
  }
  changed_.notify_all();
  return std::nullopt;
}

void PreviewCuts::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return closed_ || (presses_ == 0 && !line_.empty()); });
    if (closed_) return;
    const Range range = line_.front();
    running_ = range;
    auto stop = std::make_shared<platform::ToolStop>();
    running_stop_ = stop;
    lock.unlock();

    // Opened again, as a press would: the grant and the file are checked when the cut is made.
    auto opened = open_granted_media(vault_, range.path);
    std::optional<PreviewKey> key;
    if (opened.file) key = key_of(*opened.file, range.start, range.end);
    bool done = !key || cache_->has(*key);
    if (!done) {
      lock.lock();
      running_key_ = key;
      lock.unlock();
      auto found = cache_->take(*key);
      if (found.fd >= 0) {
        ::close(found.fd);
        done = true;
      } else if (found.making) {
        std::string why;
        auto cut = std::make_shared<GrowingCut>(found.making->path());
        {
          std::lock_guard growing_lock(mutex_);
          growing_.emplace_back(*key, cut);
        }
        const int fd = cut_into_cache(*opened.file, std::move(*found.making), range, cut, *stop,
                                      range.focused ? 0 : kPreviewAheadNiceness, why);
        if (fd >= 0) ::close(fd);
        done = fd >= 0 || !stop->stopped();
        {
          std::lock_guard log_lock(log_mutex_);
          const std::string what = range_text(range.start, range.end);
          if (fd >= 0) {
            log_ << "[media] preview cut ahead: " << what << "\n" << std::flush;
          } else if (stop->stopped()) {
            log_ << "[media] preview cut ahead stopped: " << what << "\n" << std::flush;
          } else {
            log_ << "[ffmpeg] preview cut ahead failed: " << why << "\n" << std::flush;
          }
        }
        cut->finish(fd >= 0);
      } else {
        done = true;
      }
    }

    lock.lock();
    running_.reset();
    running_key_.reset();
    running_stop_.reset();
    running_read_ = false;
    changed_.notify_all();
    // A range whose cut was stopped for a press stays in line; a finished one (or one that
    // cannot be cut) leaves it.
    if (done) {
      auto at = std::find(line_.begin(), line_.end(), range);
      if (at != line_.end()) line_.erase(at);
    }
  }
}

}  // namespace tessaro
