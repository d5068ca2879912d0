// Cuts of recent preview ranges kept on disk, so playing a clip again (or one cut ahead of the
// press) is served without running ffmpeg. A cut is found only under the exact identity of the
// file it was cut from (device, inode, size, modification and change times, taken from the
// checked descriptor each time) and the exact tool arguments: a file touched, rewritten in place
// or replaced by another never finds a cut of what it was. The kept cuts are bounded in number
// and bytes (the least recently used goes first) and are removed when the cache goes. Thread-safe.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  // Set by the system on every write and on every change of the times: a rewrite that puts the
  // old modification time back still changes it.
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The identity of the open file `fd`; null when it cannot be read.
std::optional<FileStamp> stamp_of(int fd);

struct PreviewKey {
  FileStamp source;
  // Everything the cut depends on besides the file: the range and the output settings, as the
  // tool's arguments.
  std::string settings;
  bool operator==(const PreviewKey&) const = default;
};

class PreviewCache {
 public:
  // The default bounds: a few dozen clips of a minute, or a handful of ten-minute ranges.
  static constexpr std::uint64_t kDefaultBytes = 512ull * 1024 * 1024;
  static constexpr std::size_t kDefaultCuts = 48;

  // `folder` is the cache's own: cuts a crashed run left there are removed now. With an empty
  // path nothing is kept.
  PreviewCache(std::filesystem::path folder, std::uint64_t max_bytes = kDefaultBytes,
               std::size_t max_cuts = kDefaultCuts);
  ~PreviewCache();
  PreviewCache(const PreviewCache&) = delete;
  PreviewCache& operator=(const PreviewCache&) = delete;

  // The task of making one cut: write it to `path()`, then `keep()`. Abandoned (the file removed,
  // a waiter woken to make it) when it goes without `keep`.
  class Making {
   public:
    Making(Making&& other) noexcept;
    Making& operator=(Making&&) = delete;
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    ~Making();
    const std::filesystem::path& path() const { return path_; }
    // Keeps the written cut and returns an open descriptor of it (owned by the caller); -1 when
    // it is empty or cannot be opened. A cut larger than the whole bound is served but not kept.
    int keep();

   private:
    friend class PreviewCache;
    Making(PreviewCache* cache, PreviewKey key, std::filesystem::path path);
    PreviewCache* cache_;
    PreviewKey key_;
    std::filesystem::path path_;
  };

  // What `take` found: an open descriptor of the kept cut (the caller owns it), or the task of
  // making it (`making`), or neither when no file for a cut can be made.
  struct Found {
    int fd = -1;
    std::optional<Making> making;
  };

  // Looks `key` up. While another caller makes the same cut this waits for it, so one range is
  // never cut twice at once; if that cut fails or is abandoned, the task passes to a waiter.
  Found take(const PreviewKey& key);

  // Whether a cut of `key` is kept or being made (for what to cut ahead); never waits.
  bool has(const PreviewKey& key);

  // The cuts kept now, for tests and logs.
  std::size_t size();
  std::uint64_t bytes();

 private:
  struct Entry {
    PreviewKey key;
    std::filesystem::path path;
    std::uint64_t bytes = 0;
  };
  int finish(const PreviewKey& key, const std::filesystem::path& path, bool keep);
  void evict_locked();

  const std::filesystem::path folder_;
  const std::uint64_t max_bytes_;
  const std::size_t max_cuts_;
  std::mutex mutex_;
  std::condition_variable made_;
  std::list<Entry> kept_;  // most recently used first
  std::vector<PreviewKey> making_;
  std::uint64_t bytes_ = 0;
};

}  // namespace tessaro
