/*
 * Keeps project summaries in a list ordered from oldest to newest and mirrors it to a JSON file.
 * Both public methods take the lock and load the file on first use; the private methods rely on
 * that lock being held. Entries from the file and new ones pass through the same insertion step,
 * so the limits apply to both. Failures to read or write the file are only logged, and the list in
 * memory goes on serving.
 */
#include "grants/summary_cache.hpp"

#include <algorithm>
#include <iostream>

#include "base/atomic_file.hpp"
#include "base/json_read.hpp"
#include "base/private_folder.hpp"
#include "grants/file_io.hpp"

namespace tessaro {

namespace {

// A file with another number here is discarded whole, so raise it when the meaning of the stored
// entries changes.
constexpr int kCacheVersion = 1;
// A cache file is small (a few hundred entries of a few hundred bytes); anything far larger is
// not one this code wrote.
constexpr std::uint64_t kCacheFileLimit = 16u << 20;

// For example, 5 s and 20 ns give 5000000020.
std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Json identity_json(const FileIdentity& id) {
  return Json{{"device", id.device},
              {"inode", id.inode},
              {"size", id.size},
              {"modifiedNs", id.modified_ns},
              {"changedNs", id.changed_ns}};
}

// The keys must match those written by identity_json. The times may be negative, for dates before
// 1970, so they are accepted as signed integers.
std::optional<FileIdentity> identity_from(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  for (const char* key : {"device", "inode", "size"}) {
    if (!j.contains(key) || !j[key].is_number_unsigned()) return std::nullopt;
  }
  for (const char* key : {"modifiedNs", "changedNs"}) {
    if (!j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
  }
  return FileIdentity{j["device"].get<std::uint64_t>(), j["inode"].get<std::uint64_t>(),
                      j["size"].get<std::uint64_t>(), j["modifiedNs"].get<std::int64_t>(),
                      j["changedNs"].get<std::int64_t>()};
}

}  // namespace

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// A capacity of 0 becomes 1; otherwise add would evict each entry it had just appended.
SummaryCache::SummaryCache(std::filesystem::path file, std::size_t capacity,
                           std::size_t byte_budget)
    : file_(std::move(file)),
      capacity_(std::max<std::size_t>(capacity, 1)),
      byte_budget_(byte_budget) {}

void SummaryCache::add(const FileIdentity& identity, const Json& summary) {
  // The same file under its identity of before is gone for good.
  std::erase_if(entries_, [&](const Entry& e) {
    const bool same = e.identity.device == identity.device && e.identity.inode == identity.inode;
    if (same) bytes_ -= e.bytes;
    return same;
  });
  // Counts the summary's compact JSON text, not the identity stored beside it. A summary over the
  // budget is dropped here, after the file's old entry has already gone.
  const std::size_t bytes = summary.dump().size();
  if (bytes > byte_budget_) return;
  entries_.push_back({identity, summary, bytes});
  bytes_ += bytes;
  // With a capacity of 2 and entries A and B, adding C evicts A. The new entry fits both limits
  // alone, so the loop stops before reaching it.
  while (entries_.size() > capacity_ || bytes_ > byte_budget_) {
    bytes_ -= entries_.front().bytes;
    entries_.erase(entries_.begin());
  }
}

void SummaryCache::load_once() {
  if (loaded_) return;
  // Set before reading, so a failed load is not tried again on every call.
  loaded_ = true;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto text = read_whole_file(file_, kCacheFileLimit);
  if (!text) {
    std::cerr << "[summaries] the cache could not be read, starting afresh: " << text.error()
              << "\n";
    return;
  }
  auto parsed = parse_json_bounded(*text);
  const bool shaped = parsed && parsed->is_object() &&
                      parsed->value("version", 0) == kCacheVersion && parsed->contains("entries") &&
                      (*parsed)["entries"].is_array();
  if (!shaped) {
    std::cerr << "[summaries] the cache file is damaged, starting afresh\n";
    return;
  }
  for (const Json& entry : (*parsed)["entries"]) {
    // One malformed entry is skipped without losing the rest.
    if (!entry.is_object() || !entry.contains("summary") || !entry["summary"].is_object()) continue;
    auto identity = identity_from(entry.value("file", Json()));
    if (!identity) continue;
    add(*identity, entry["summary"]);
  }
}

void SummaryCache::save() const {
  Json entries = Json::array();
  for (const Entry& entry : entries_) {
    entries.push_back(Json{{"file", identity_json(entry.identity)}, {"summary", entry.summary}});
  }
  const Json doc{{"version", kCacheVersion}, {"entries", std::move(entries)}};
  std::error_code ec;
  create_private_folders(file_.parent_path(), ec);
  if (auto written = write_file_atomically(file_, doc.dump() + "\n"); !written) {
    // Only a cost: the next showing reads the files again.
    std::cerr << "[summaries] the cache could not be written: " << written.error() << "\n";
  }
}

// Returns a copy, and a hit does not move the entry, so eviction follows insertion rather than
// use.
std::optional<Json> SummaryCache::find(const FileIdentity& identity) {
  std::lock_guard lock(mutex_);
  load_once();
  for (const Entry& entry : entries_) {
    if (entry.identity == identity) return entry.summary;
  }
  return std::nullopt;
}

void SummaryCache::put(const FileIdentity& identity, const Json& summary) {
  std::lock_guard lock(mutex_);
  // Without loading first, the save below would overwrite the entries still in the file.
  load_once();
  add(identity, summary);
  save();
}

}  // namespace tessaro
