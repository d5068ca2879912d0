/*
 * Holds the parts of large bodies by upload id until take joins them with the last piece. add and
 * take share the map and held_ under one mutex; held_ is the sum of the stored uploads' bytes, so
 * both must change together. No timer runs: abandoned uploads are dropped only when add is called.
 */
#include "lib/scheme_uploads.hpp"

#include <charconv>

namespace tessaro {
namespace {

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::optional<UploadRef> parse_upload_ref(std::string_view text) {
  const auto slash = text.find('/');
  // The slash's position is also the id's length, so an id has 1 to 64 characters.
  if (slash == std::string_view::npos || slash == 0 || slash > 64) return std::nullopt;
  const std::string_view id = text.substr(0, slash);
  for (char c : id) {
    if (!is_id_char(c)) return std::nullopt;
  }
  const std::string_view digits = text.substr(slash + 1);
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  UploadRef ref{std::string(id), 0};
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), ref.number);
  // Parsing stops at the first non-digit, so "7x" is caught by its unread rest.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return ref;
}

void SchemeUploads::drop_abandoned(Clock::time_point now) {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    if (now - it->second.touched > kAbandonedAfter) {
      held_ -= it->second.bytes;
      it = uploads_.erase(it);
    } else {
      ++it;
    }
  }
}

Status SchemeUploads::add(const std::string& id, std::size_t index, std::string bytes,
                          Clock::time_point now) {
  std::lock_guard lock(mutex_);
  drop_abandoned(now);
  // Checked before the map is touched, so a part refused here creates no upload and renews no
  // time.
  if (held_ + bytes.size() > max_held_) {
    return fail("the parts of the body are too large");
  }
  Upload& upload = uploads_[id];
  upload.touched = now;
  // Taken before the move below, which may leave bytes empty.
  const std::size_t size = bytes.size();
  auto [at, added] = upload.parts.try_emplace(index, std::move(bytes));
  if (!added) return fail("a part of the body is sent twice");
  upload.bytes += size;
  held_ += size;
  return ok();
}

Result<std::string> SchemeUploads::take(const std::string& id, std::size_t count,
                                        std::string last) {
  // Moved out under the lock, so the long copying below does not hold up other calls.
  Upload upload;
  {
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(id);
    if (it != uploads_.end()) {
      upload = std::move(it->second);
      held_ -= upload.bytes;
      uploads_.erase(it);
    }
  }
  // Keys are distinct, so the right number of parts with the highest at count - 1 leaves no gap:
  // for count 3, parts 0, 1 and 3 fail because 3 is not 2.
  if (upload.parts.size() != count || (count > 0 && upload.parts.rbegin()->first != count - 1)) {
    return fail("parts of the body are missing");
  }
  if (count == 0) return last;
  // Each part is freed as soon as it is copied, so the whole body is held about once.
  std::string body;
  body.reserve(upload.bytes + last.size());
  for (auto it = upload.parts.begin(); it != upload.parts.end();) {
    body += it->second;
    it = upload.parts.erase(it);
  }
  body += last;
  return body;
}

std::size_t SchemeUploads::held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace tessaro
