/*
 * Keeps a size-limited log and feeds it from a stream buffer. Text sent to the buffer goes to the
 * inner buffer first, then gathers until a newline completes it; complete lines pass to the log,
 * which stamps and redacts each one before appending it to the current file. Log and buffer have a
 * mutex each, and the buffer's is held while the log's is taken, so log code must not write to a
 * stream that uses the buffer.
 */
#include "base/log_file.hpp"
#include "base/private_folder.hpp"

#include <cctype>
#include <ctime>
#include <deque>
#include <fstream>
#include <system_error>

namespace tessaro {
namespace {

bool token_char(char c) {
  // isalnum is undefined for negative values, which a plain char above 0x7F can have.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '-' || c == '_' || c == '.' || c == '~' || c == '+' ||
         c == '/' || c == '=';
}

bool starts_with_at(std::string_view text, std::size_t at, std::string_view prefix,
                    bool ignore_case) {
  // Needs at <= text.size(): the subtraction is unsigned and would wrap.
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[at + i];
    char b = prefix[i];
    if (ignore_case) {
      a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
      b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
    }
    if (a != b) return false;
  }
  return true;
}

std::size_t token_end(std::string_view text, std::size_t from) {
  while (from < text.size() && token_char(text[from])) ++from;
  return from;
}

// What follows each marker is a secret when it runs at least `min_length` token characters.
struct Marker {
  std::string_view text;
  bool keep_marker;  // "Bearer " and "key=" stay readable; a key's own prefix goes with it
  bool ignore_case;
  std::size_t min_length;
};

constexpr Marker kMarkers[] = {
    {"sk-", false, false, 8},       {"AIza", false, false, 8}, {"bearer ", true, true, 1},
    {"x-api-key: ", true, true, 1}, {"key=", true, true, 1},   {"api_key=", true, true, 1},
};

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // Fills the caller's own struct, since several threads may stamp lines at once, before the log's
  // lock is taken.
  gmtime_r(&now, &parts);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(buffer, n);
}

void read_lines(const std::filesystem::path& path, std::deque<std::string>& out,
                std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    out.push_back(std::move(line));
    // Drops the oldest line as soon as there is one too many, so memory holds about count lines
    // however long the file is.
    if (out.size() > count) out.pop_front();
  }
}

}  // namespace

std::string redact_secrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    // Only at the start of a word: "task-list" holds no key.
    const bool word_start = i == 0 || !token_char(text[i - 1]) || text[i - 1] == '=';
    for (const Marker& m : kMarkers) {
      // Since '=' is itself a token character, the test above names it separately:
      // token=sk-12345678 becomes token=[redacted]. Markers that are kept match in mid-word too.
      if (!word_start && !m.keep_marker) continue;
      if (!starts_with_at(text, i, m.text, m.ignore_case)) continue;
      const std::size_t body = i + m.text.size();
      const std::size_t end = token_end(text, body);
      // A run that is too short stays as ordinary text, so sk-abc is copied unchanged.
      if (end - body < m.min_length) continue;
      if (m.keep_marker) out.append(text.substr(i, m.text.size()));
      out.append("[redacted]");
      i = end;
      replaced = true;
      break;
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

LogFile::LogFile(std::filesystem::path folder, std::size_t limit)
    : folder_(std::move(folder)), limit_(limit) {}

void LogFile::append(std::string_view text) {
  if (folder_.empty()) return;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a newline the line runs to the end of the text. For "a\nb", start goes 0, 2, 4 and
    // the loop ends.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) append_line(line);
    start = end + 1;
  }
}

void LogFile::append_line(std::string_view line) {
  const std::string entry = utc_stamp() + " " + redact_secrets(line) + "\n";
  // Held over the size check, the rename and the write, so two threads cannot both turn the file
  // over.
  std::lock_guard lock(mutex_);
  std::error_code ec;
  create_private_folders(folder_, ec);
  const auto path = current_path();
  const auto size = std::filesystem::file_size(path, ec);
  // When there is no current file yet, file_size sets ec and the turnover is skipped. The rename
  // replaces the older file, whose lines are lost.
  if (!ec && size + entry.size() > limit_) std::filesystem::rename(path, previous_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << entry;
}

std::vector<std::string> LogFile::last_lines(std::size_t count) const {
  if (folder_.empty()) return {};
  std::lock_guard lock(mutex_);
  std::deque<std::string> lines;
  // Older file first, so newer lines push out older ones: with count 3, a b c d then e gives c d
  // e.
  read_lines(previous_path(), lines, count);
  read_lines(current_path(), lines, count);
  return {lines.begin(), lines.end()};
}

LogTeeBuffer::~LogTeeBuffer() {
  // A last line without a newline would otherwise be lost. The log is held by reference and must
  // outlive this buffer.
  if (!pending_.empty()) log_.append(pending_);
}

void LogTeeBuffer::take(std::string_view text) {
  std::lock_guard lock(mutex_);
  pending_.append(text);
  const std::size_t last = pending_.rfind('\n');
  if (last == std::string::npos) return;
  // Only text up to the last newline goes on: "ab\ncd" logs ab and keeps cd for the next call.
  log_.append(std::string_view(pending_).substr(0, last));
  pending_.erase(0, last + 1);
}

LogTeeBuffer::int_type LogTeeBuffer::overflow(int_type ch) {
  // eof means there is no character to write; not_eof reports success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  if (inner_ != nullptr) inner_->sputc(c);
  take(std::string_view(&c, 1));
  return ch;
}

std::streamsize LogTeeBuffer::xsputn(const char* s, std::streamsize n) {
  if (inner_ != nullptr) inner_->sputn(s, n);
  take(std::string_view(s, static_cast<std::size_t>(n)));
  return n;
}

// Leaves the pending text alone, so a flush in mid-line does not split the line in the log.
int LogTeeBuffer::sync() { return inner_ != nullptr ? inner_->pubsync() : 0; }

}  // namespace tessaro
