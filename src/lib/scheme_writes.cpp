#include "lib/scheme_writes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "base/fd_write.hpp"
#include "base/system_error.hpp"
#include "base/utf8.hpp"
#include "grants/file_limits.hpp"
#include "grants/path_checks.hpp"

namespace tessaro {
namespace {

// Reads the decimal number at the start of `text`, moving past it.
std::optional<std::size_t> take_number(std::string_view& text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

std::unexpected<std::string> malformed(const char* why) {
  return fail(std::string("Malformed command message: ") + why);
}

}  // namespace

std::uint64_t text_digest(std::string_view bytes) {
  RunningDigest digest;
  digest.update(bytes);
  return digest.value();
}

// Eight bytes at a time with MurmurHash64A's mixing: fast enough to pass over a few hundred
// megabytes on every save, and any change of the bytes or their number changes it.
void RunningDigest::mix(std::uint64_t word) {
  constexpr std::uint64_t m = 0xC6A4A7935BD1E995ull;
  word *= m;
  word ^= word >> 47;
  word *= m;
  hash_ ^= word;
  hash_ *= m;
}

void RunningDigest::update(std::string_view bytes) {
  size_ += bytes.size();
  while (tail_size_ > 0 && tail_size_ < 8 && !bytes.empty()) {
    tail_[tail_size_++] = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
  }
  if (tail_size_ == 8) {
    std::uint64_t word;
    std::memcpy(&word, tail_, 8);
    mix(word);
    tail_size_ = 0;
  }
  while (bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), 8);
    mix(word);
    bytes.remove_prefix(8);
  }
  for (char c : bytes) tail_[tail_size_++] = static_cast<unsigned char>(c);
}

std::uint64_t RunningDigest::value() const {
  std::uint64_t h = hash_;
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < tail_size_; ++i) last |= std::uint64_t{tail_[i]} << (8 * i);
  h ^= last + 0x9E3779B97F4A7C15ull;
  h ^= size_ * 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

std::string check_digest(std::string_view bytes) {
  std::uint32_t first = 0x811C9DC5u;
  std::uint32_t second = 0x9E3779B9u;
  for (unsigned char byte : bytes) {
    first = (first ^ byte) * 16777619u;
    second = (second ^ (byte ^ 0xA5u)) * 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 0; i < 8; ++i) {
    out[7 - i] = kHex[(first >> (4 * i)) & 15];
    out[15 - i] = kHex[(second >> (4 * i)) & 15];
  }
  return out;
}

namespace {

struct SpliceStep {
  bool copy;
  std::size_t offset;
  std::size_t length;
};

// The steps of a recipe, checked against the sizes of the changed text and the earlier file,
// and the size of the body they make.
Result<std::vector<SpliceStep>> splice_steps(std::string_view recipe, std::size_t data_size,
                                             std::size_t earlier_size, std::size_t limit,
                                             std::size_t& total) {
  total = 0;
  std::size_t used = 0;
  std::vector<SpliceStep> steps;
  std::string_view rest = recipe;
  while (!rest.empty()) {
    const char kind = rest.front();
    rest.remove_prefix(1);
    SpliceStep step{kind == 'c', 0, 0};
    if (kind != 'c' && kind != 'd') return malformed("the body's steps cannot be read");
    auto first = take_number(rest);
    if (!first) return malformed("the body's steps cannot be read");
    if (step.copy) {
      if (rest.empty() || rest.front() != ',') return malformed("the body's steps cannot be read");
      rest.remove_prefix(1);
      auto length = take_number(rest);
      if (!length) return malformed("the body's steps cannot be read");
      step.offset = *first;
      step.length = *length;
      if (step.offset > earlier_size || step.length > earlier_size - step.offset) {
        return malformed("a copied range is outside the earlier file");
      }
    } else {
      step.offset = used;
      step.length = *first;
      if (step.length > data_size - used) return malformed("the body is shorter than its steps");
      used += step.length;
    }
    // Each step is within a body the core holds, so the sum cannot wrap.
    total += step.length;
    steps.push_back(step);
    if (!rest.empty()) {
      if (rest.front() != ' ') return malformed("the body's steps cannot be read");
      rest.remove_prefix(1);
      if (rest.empty()) return malformed("the body's steps cannot be read");
    }
  }
  if (used != data_size) return malformed("the body is longer than its steps");
  // The same refusal, at the same size, as a body of this length sent whole.
  if (total > limit) return fail(size_limit_message("write", total, limit_in_mb(limit)));
  return steps;
}

bool same_file_state(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

constexpr std::size_t kCopyStep = std::size_t{1} << 20;

}  // namespace

Result<std::string> splice_text(std::string_view recipe, std::string_view data,
                                std::string_view earlier, std::size_t limit) {
  // First the steps and the size, so the body is allocated once and only when it may be written.
  std::size_t total = 0;
  auto steps = splice_steps(recipe, data.size(), earlier.size(), limit, total);
  if (!steps) return fail(std::move(steps.error()));
  std::string body;
  body.reserve(total);
  for (const SpliceStep& step : *steps) {
    body.append((step.copy ? earlier : data).substr(step.offset, step.length));
  }
  return body;
}

SplicedBody::SplicedBody(int earlier_fd, struct stat earlier, std::string recipe, std::string data,
                         std::size_t size)
    : earlier_fd_(earlier_fd),
      earlier_(earlier),
      recipe_(std::move(recipe)),
      data_(std::move(data)),
      size_(size) {}

SplicedBody::~SplicedBody() { ::close(earlier_fd_); }

Status SplicedBody::write_to(int fd) {
  std::size_t total = 0;
  auto steps = splice_steps(recipe_, data_.size(), static_cast<std::size_t>(earlier_.st_size),
                            SIZE_MAX, total);
  if (!steps) {
    refusal_ = steps.error();
    return fail(refusal_);
  }
  Utf8Stream utf8;
  RunningDigest digest;
  auto put = [&](std::string_view bytes) -> Status {
    utf8.feed(bytes);
    digest.update(bytes);
    return write_all(fd, bytes);
  };
  std::string buffer;
  for (const SpliceStep& step : *steps) {
    if (!step.copy) {
      if (auto written = put(std::string_view(data_).substr(step.offset, step.length)); !written) {
        return written;
      }
      continue;
    }
    buffer.resize(std::min(kCopyStep, step.length));
    for (std::size_t done = 0; done < step.length;) {
      const std::size_t want = std::min(buffer.size(), step.length - done);
      const ssize_t n =
          ::pread(earlier_fd_, buffer.data(), want, static_cast<off_t>(step.offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        refusal_ = std::string(kStaleSpliceMessage);
        return fail(refusal_);
      }
      if (auto written = put({buffer.data(), static_cast<std::size_t>(n)}); !written) {
        return written;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  // Changed while it was copied (written in place by another program): what was copied may be
  // a mix, so nothing of it is kept.
  struct stat now {};
  if (::fstat(earlier_fd_, &now) != 0 || !same_file_state(now, earlier_)) {
    refusal_ = std::string(kStaleSpliceMessage);
    return fail(refusal_);
  }
  // The channel's JSON text can only carry valid UTF-8; a body is held to the same.
  if (!utf8.finish()) {
    refusal_ = "Malformed command message: the body is not valid UTF-8";
    return fail(refusal_);
  }
  digest_ = digest.value();
  return ok();
}

std::string WrittenFiles::record(const std::string& path, std::size_t size, std::uint64_t digest) {
  std::lock_guard lock(mutex_);
  writes_ += 1;
  Written written{std::to_string(writes_), size, digest, writes_};
  files_[path] = written;
  if (files_.size() > kRemembered) {
    auto oldest = files_.begin();
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if (it->second.order < oldest->second.order) oldest = it;
    }
    files_.erase(oldest);
  }
  return written.name;
}

std::optional<WrittenFiles::Written> WrittenFiles::find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

Result<std::string> WrittenFiles::splice(const Vault& vault, const std::string& path,
                                         std::string_view from, std::string_view recipe,
                                         std::string_view data) const {
  auto body = open_splice(vault, path, from, std::string(recipe), std::string(data));
  if (!body) return fail(std::move(body.error()));
  // Written the way a save writes it, into memory instead of a file.
  const int fd = ::memfd_create("spliced", MFD_CLOEXEC);
  if (fd < 0) return fail(system_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (auto written = (*body)->write_to(fd); !written) return fail(std::move(written.error()));
  std::string out((*body)->size(), '\0');
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(system_error_text(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  return out;
}

Result<std::shared_ptr<SplicedBody>> WrittenFiles::open_splice(const Vault& vault,
                                                               const std::string& path,
                                                               std::string_view from,
                                                               std::string recipe,
                                                               std::string data) const {
  auto written = find(path);
  if (!written || written->name != from) return fail(std::string(kStaleSpliceMessage));
  // Read as any read is: the grant checks first. A file that cannot be read now is stale too.
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  const int fd = ::open(resolved->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::string(kStaleSpliceMessage));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != written->size) {
    ::close(fd);
    return fail(std::string(kStaleSpliceMessage));
  }
  auto body = std::make_shared<SplicedBody>(fd, st, std::move(recipe), std::move(data), 0);
  // The steps are checked before the file is read through, as `splice` checks them.
  std::size_t total = 0;
  auto steps =
      splice_steps(body->recipe_, body->data_.size(), written->size, text_limit_for(path), total);
  if (!steps) return fail(std::move(steps.error()));
  body->size_ = total;
  // The file is the one recorded when its bytes give the recorded digest, read in steps.
  RunningDigest digest;
  std::string buffer(kCopyStep, '\0');
  for (std::uint64_t done = 0; done < written->size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), written->size - done));
    const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(std::string(kStaleSpliceMessage));
    digest.update({buffer.data(), static_cast<std::size_t>(n)});
    done += static_cast<std::uint64_t>(n);
  }
  if (digest.value() != written->digest) return fail(std::string(kStaleSpliceMessage));
  return body;
}

}  // namespace tessaro
