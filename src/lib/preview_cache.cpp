/*
 * Keeps finished cuts as files on disk and lets one caller at a time make a missing one. A lookup
 * ends with an open descriptor, with a Making whose key is entered in making_, or with neither.
 * That Making ends in finish, through keep or its destructor, which takes the key out, files or
 * deletes the cut and wakes the waiters. The kept list, its byte total and the keys being made
 * change together under one mutex.
 */
#include "lib/preview_cache.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCutPrefix = "cut-";

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A symbolic link in the cut's place fails to open, so take treats it like a missing file.
int open_cut(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

std::optional<FileStamp> stamp_of(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modified_ns = nanoseconds(st.st_mtim);
  stamp.changed_ns = nanoseconds(st.st_ctim);
  return stamp;
}

PreviewCache::PreviewCache(fs::path folder, std::uint64_t max_bytes, std::size_t max_cuts)
    : folder_(std::move(folder)), max_bytes_(max_bytes), max_cuts_(max_cuts) {
  if (folder_.empty()) return;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Set separately because create_directories leaves the mode of an existing folder alone.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  // Only the cache's own names: the folder is never emptied of anything else.
  for (const auto& item : fs::directory_iterator(folder_, ec)) {
    if (item.path().filename().string().starts_with(kCutPrefix)) remove_quietly(item.path());
  }
}

// Every Making must have ended by now: it calls back through a plain pointer.
PreviewCache::~PreviewCache() {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : kept_) remove_quietly(entry.path);
  kept_.clear();
  std::error_code ec;
  if (!folder_.empty()) fs::remove(folder_, ec);  // only when empty
}

PreviewCache::Found PreviewCache::take(const PreviewKey& key) {
  std::unique_lock lock(mutex_);
  // Each wake searches both lists again, since the awaited cut may have been kept, dropped or
  // already evicted.
  while (true) {
    auto kept = std::find_if(kept_.begin(), kept_.end(),
                             [&](const Entry& entry) { return entry.key == key; });
    if (kept != kept_.end()) {
      const int fd = open_cut(kept->path);
      if (fd >= 0) {
        kept_.splice(kept_.begin(), kept_, kept);
        return Found{fd, std::nullopt};
      }
      // Removed behind the cache's back: cut it again.
      bytes_ -= kept->bytes;
      kept_.erase(kept);
    }
    if (std::find(making_.begin(), making_.end(), key) == making_.end()) break;
    made_.wait(lock);
  }
  if (folder_.empty()) return Found{};
  std::string name = (folder_ / (std::string(kCutPrefix) + "XXXXXX.mp4")).string();
  // The 4 is the length of ".mp4"; the X's before it are replaced in `name` itself.
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) return Found{};
  ::close(fd);
  // Entered under the same lock as the search, so two callers cannot both get the task.
  making_.push_back(key);
  return Found{-1, Making(this, key, fs::path(name))};
}

bool PreviewCache::has(const PreviewKey& key) {
  std::lock_guard lock(mutex_);
  return std::find(making_.begin(), making_.end(), key) != making_.end() ||
         std::any_of(kept_.begin(), kept_.end(),
                     [&](const Entry& entry) { return entry.key == key; });
}

std::size_t PreviewCache::size() {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

std::uint64_t PreviewCache::bytes() {
  std::lock_guard lock(mutex_);
  return bytes_;
}

int PreviewCache::finish(const PreviewKey& key, const fs::path& path, bool keep) {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    making_.erase(std::find(making_.begin(), making_.end(), key));
    struct stat st {};
    if (keep) fd = open_cut(path);
    // The file exists from take onwards, so opening it proves nothing; an empty one counts as a
    // failed cut.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_size == 0)) {
      ::close(fd);
      fd = -1;
    }
    const auto bytes = fd >= 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (fd >= 0 && bytes <= max_bytes_ && max_cuts_ > 0) {
      kept_.push_front(Entry{key, path, bytes});
      bytes_ += bytes;
      evict_locked();
    } else {
      // The descriptor (if any) keeps the bytes for the one answer.
      remove_quietly(path);
    }
  }
  // Waiters for different keys share this condition, so waking just one could miss the right one.
  made_.notify_all();
  return fd;
}

// Call with mutex_ held. With a bound of 100 bytes, 80 kept and 50 added make 130: the older cut
// goes and 50 remain. The newest is at the front and fits the bound alone, so it survives.
void PreviewCache::evict_locked() {
  while (!kept_.empty() && (kept_.size() > max_cuts_ || bytes_ > max_bytes_)) {
    // Served descriptors keep their bytes; only the name goes.
    remove_quietly(kept_.back().path);
    bytes_ -= kept_.back().bytes;
    kept_.pop_back();
  }
}

PreviewCache::Making::Making(PreviewCache* cache, PreviewKey key, fs::path path)
    : cache_(cache), key_(std::move(key)), path_(std::move(path)) {}

// The emptied source must not call finish: take moves a Making while holding the mutex finish
// locks.
PreviewCache::Making::Making(Making&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)),
      key_(std::move(other.key_)),
      path_(std::move(other.path_)) {}

PreviewCache::Making::~Making() {
  if (cache_ != nullptr) cache_->finish(key_, path_, false);
}

int PreviewCache::Making::keep() {
  if (cache_ == nullptr) return -1;
  // Cleared before finish runs, so the destructor does not finish the same key twice.
  return std::exchange(cache_, nullptr)->finish(key_, path_, true);
}

}  // namespace tessaro
