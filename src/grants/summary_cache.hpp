// The home list's summaries of project files, kept in the core's state folder so that a file
// unchanged since it was last summarized is not read again. An entry is found only by the file
// as it is now: its device and inode, size, and modification and change times to the
// nanosecond, so a file rewritten by anyone (even to the same size, even with its old
// modification time put back) or replaced by another is summarized afresh.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "base/json.hpp"

namespace tessaro {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& st);

class SummaryCache {
 public:
  // The file is read at first use; one that is missing, unreadable or broken counts as empty
  // and is replaced at the next change.
  // Bounded by the number of entries and by their summaries' size in bytes together, so the
  // file stays small whatever the files hold (a summary larger than the whole budget is not kept).
  explicit SummaryCache(std::filesystem::path file, std::size_t capacity = 256,
                        std::size_t byte_budget = std::size_t{4} << 20);

  std::optional<Json> find(const FileIdentity& identity);
  // Keeps the summary and writes the file; the oldest entries go past the capacity.
  void put(const FileIdentity& identity, const Json& summary);

 private:
  struct Entry {
    FileIdentity identity;
    Json summary;
    std::size_t bytes;
  };
  void load_once();
  void add(const FileIdentity& identity, const Json& summary);
  void save() const;

  std::filesystem::path file_;
  std::size_t capacity_;
  std::size_t byte_budget_;
  std::size_t bytes_ = 0;
  std::mutex mutex_;
  bool loaded_ = false;
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace tessaro
