// The preview cuts of one application: the page's presses of play answered from the kept cuts
// when they can be (PreviewCache), and the ranges the page expects to be played next cut ahead,
// one at a time, at a lower priority, only while no press is being cut: a press never waits
// behind a cut ahead, and no more cuts run at once than the presses' own slots allow. A press of a
// range that is being cut ahead reads that cut as it is written instead of starting its own. The
// neighbours of the focused clip are cut at a lower priority. A press whose range is neither kept
// nor being cut is answered while its cut is written: the answer starts with ffmpeg's first
// bytes, the complete cut is kept, and an answer dropped before the end stops its ffmpeg and keeps
// nothing.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.hpp"
#include "grants/media_file.hpp"
#include "grants/vault.hpp"
#include "lib/preview_cache.hpp"
#include "lib/preview_stream.hpp"
#include "platform/media.hpp"
#include "platform/tool_runner.hpp"

namespace tessaro {

// Ranges kept in line to be cut ahead: the focused clip and its two neighbours.
inline constexpr std::size_t kPreviewsAhead = 3;
// How far a cut ahead of a neighbour gives way to the rest of the machine (nice value).
inline constexpr int kPreviewAheadNiceness = 10;

// Runs ffmpeg with `args` on `input_fd` (see platform::run_tool); the real one resolves ffmpeg.
using PreviewTool = std::function<Result<platform::ToolOutput>(
    const std::vector<std::string>& args, int input_fd, platform::ToolStop& stop, int niceness)>;

class PreviewCuts {
 public:
  PreviewCuts(const Vault& vault, std::unique_ptr<PreviewCache> cache, PreviewTool tool,
              std::ostream& log);
  ~PreviewCuts();
  PreviewCuts(const PreviewCuts&) = delete;
  PreviewCuts& operator=(const PreviewCuts&) = delete;

  // One press of play (the `__preview` query): the same checks and answers as answer_preview,
  // served from a kept cut when there is one for the file as it is now, else streamed (`feed`)
  // while it is cut. A cut that fails before its first byte is refused as answer_preview would.
  platform::MediaResponse answer(std::string_view query);

  // Puts `start`..`end` of `path` in line to be cut ahead. `first` starts a new line (the focus
  // moved): what was asked before is dropped and its running cut stopped, unless it is this
  // range. Past kPreviewsAhead the oldest range is dropped. Null, or the refusal's message (the
  // same as a press would get) when the file or the range cannot be played.
  std::optional<std::string> ahead(const std::string& path, double start, double end, bool first);

  // Stops the cut ahead and drops the line; the worker ends. Also on destruction.
  void close();

  // The ranges in line to be cut ahead now, the running one included (for tests).
  std::size_t ahead_in_line();

 private:
  struct Range {
    std::string path;
    double start = 0;
    double end = 0;
    // The focused clip (a line's first range) is likely played next and is cut at the usual
    // priority; its neighbours give way.
    bool focused = false;
    bool operator==(const Range& other) const {
      return path == other.path && start == other.start && end == other.end;
    }
  };
  void work();
  // Cuts `range` of the open file into the cache through `cut` (readable by presses of the
  // same key while it is made); the descriptor of the kept cut, or -1 (`why` says what failed).
  // The caller tells its readers the end (GrowingCut::finish) once it has logged it.
  int cut_into_cache(const MediaFile& file, PreviewCache::Making making, const Range& range,
                     const std::shared_ptr<GrowingCut>& cut, platform::ToolStop& stop, int niceness,
                     std::string& why);
  // A press's answer read from `cut` while it is made, or the refusal when it failed before
  // its first byte. `on_abandon` runs when the answer goes before the cut has ended.
  platform::MediaResponse stream_answer(const std::shared_ptr<GrowingCut>& cut, const Range& range,
                                        std::function<void()> on_abandon);
  std::shared_ptr<GrowingCut> growing_locked(const PreviewKey& key);
  // A press's cut when the cache can keep none: made in a temporary file whose name goes at once.
  platform::MediaResponse answer_uncached(const MediaFile& file, const Range& range, bool whole);
  void press_started(const std::optional<PreviewKey>& key);
  void press_ended();

  const Vault& vault_;
  std::unique_ptr<PreviewCache> cache_;
  PreviewTool tool_;
  std::ostream& log_;
  std::mutex log_mutex_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Range> line_;
  std::optional<Range> running_;
  std::optional<PreviewKey> running_key_;
  std::shared_ptr<platform::ToolStop> running_stop_;
  // A press plays the running cut ahead as it is written: a moving focus does not stop it.
  bool running_read_ = false;
  std::size_t presses_ = 0;
  // The cuts being written now, by key, and the stops of the presses' own (ended by close()).
  std::vector<std::pair<PreviewKey, std::shared_ptr<GrowingCut>>> growing_;
  std::vector<std::shared_ptr<platform::ToolStop>> press_stops_;
  std::size_t press_cuts_ = 0;
  bool closed_ = false;
  std::thread worker_;
};

}  // namespace tessaro
