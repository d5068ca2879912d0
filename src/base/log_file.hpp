// The application's log on disk: one line per diagnostic, written to `tessaro.log` in the
// given folder and turned over to `tessaro.log.1` when it would pass its size limit, so the
// log never grows past twice the limit. Every line goes through `redact_secrets` first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// `text` with anything shaped like an API key or a credential replaced by "[redacted]":
// provider key prefixes (sk-…, AIza…), bearer tokens and key=… query members. The key store
// never hands a key to the log; this catches a service that quotes one back in its answer.
std::string redact_secrets(std::string_view text);

class LogFile {
 public:
  static constexpr std::size_t kDefaultLimit = 4 * 1024 * 1024;

  // An empty `folder` makes a log that keeps nothing. The folder is made on the first line,
  // readable by its owner alone.
  explicit LogFile(std::filesystem::path folder, std::size_t limit = kDefaultLimit);

  // Appends `text` (one line per line of it, each stamped with the UTC time); empty lines are
  // left out. Failures to write are ignored: the log must never stop the application.
  void append(std::string_view text);

  // The last `count` lines of the log, oldest first, across the turned-over file too.
  std::vector<std::string> last_lines(std::size_t count) const;

  const std::filesystem::path& folder() const noexcept { return folder_; }
  std::filesystem::path current_path() const { return folder_ / "tessaro.log"; }
  std::filesystem::path previous_path() const { return folder_ / "tessaro.log.1"; }

 private:
  void append_line(std::string_view line);

  std::filesystem::path folder_;
  std::size_t limit_;
  mutable std::mutex mutex_;
};

// A stream buffer that passes everything through to `inner` and hands each finished line to
// the log: installed under std::cerr, the core's bracketed diagnostics reach the file too.
class LogTeeBuffer : public std::streambuf {
 public:
  LogTeeBuffer(std::streambuf* inner, LogFile& log) : inner_(inner), log_(log) {}
  ~LogTeeBuffer() override;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void take(std::string_view text);

  std::streambuf* inner_;
  LogFile& log_;
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace tessaro
