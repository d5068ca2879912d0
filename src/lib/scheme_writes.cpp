#include "lib/scheme_writes.hpp"

#include <charconv>
#include <functional>
#include <limits>
#include <vector>

#include "grants/file_io.hpp"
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
  // Seeded with the length so that bodies differing only in trailing bytes never meet by chance.
  return std::hash<std::string_view>{}(bytes) ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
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

Result<std::string> splice_text(std::string_view recipe, std::string_view data,
                                std::string_view earlier, std::size_t limit) {
  // First the steps and the size, so the body is allocated once and only when it may be written.
  std::size_t total = 0;
  std::size_t used = 0;
  struct Step {
    bool copy;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Step> steps;
  std::string_view rest = recipe;
  while (!rest.empty()) {
    const char kind = rest.front();
    rest.remove_prefix(1);
    Step step{kind == 'c', 0, 0};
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
      if (step.offset > earlier.size() || step.length > earlier.size() - step.offset) {
        return malformed("a copied range is outside the earlier file");
      }
    } else {
      step.offset = used;
      step.length = *first;
      if (step.length > data.size() - used) return malformed("the body is shorter than its steps");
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
  if (used != data.size()) return malformed("the body is longer than its steps");
  // The same refusal, at the same size, as a body of this length sent whole.
  if (total > limit) return fail(size_limit_message("write", total, limit_in_mb(limit)));
  std::string body;
  body.reserve(total);
  for (const Step& step : steps) {
    body.append((step.copy ? earlier : data).substr(step.offset, step.length));
  }
  return body;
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
  auto written = find(path);
  if (!written || written->name != from) return fail(std::string(kStaleSpliceMessage));
  // Read as any read is: the grant checks first. A file that cannot be read now is stale too.
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  auto earlier = read_whole_file(*resolved, written->size);
  if (!earlier || earlier->size() != written->size || text_digest(*earlier) != written->digest) {
    return fail(std::string(kStaleSpliceMessage));
  }
  return splice_text(recipe, data, *earlier, text_limit_for(path));
}

}  // namespace tessaro
