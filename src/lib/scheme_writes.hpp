// Saves that send only what changed. A project file is rewritten whole after every change, but
// most of its bytes (the words of every interview) are the same as in the file the page wrote
// last time. The page may then send the changed text together with ranges to copy from that
// earlier file; the core puts the body together and the call runs exactly as if the whole body
// had come (same arguments, checks, messages, limits and atomic write).
//
// A range is only ever copied from the very bytes the core itself wrote there for this page:
// each write over the scheme is remembered by path with its size and a digest of its bytes, and
// the earlier file is read through the same grant checks as any read and compared with that
// record first. A file changed since, by anything, is refused as stale, and the page sends the
// whole body instead. Thread-safe.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "grants/vault.hpp"

namespace tessaro {

// The answer to a body made of ranges of a file that is no longer the one written: the page
// sends the whole body again. Never shown to anyone.
inline constexpr std::string_view kStaleSpliceMessage =
    "The file changed since it was last written; send the whole text";

// The command whose body is written to the file its path argument names, and so the only one
// whose writes are remembered and whose body may be spliced.
inline constexpr std::string_view kSplicedCommand = "write_text_file";
inline constexpr std::string_view kSplicedBodyArg = "contents";
inline constexpr std::string_view kSplicedPathArg = "path";

// A digest of a file's bytes, to tell the file that was written from any other.
std::uint64_t text_digest(std::string_view bytes);

// The same digest over bytes that come in pieces (a file read or written in steps).
class RunningDigest {
 public:
  void update(std::string_view bytes);
  std::uint64_t value() const;

 private:
  void mix(std::uint64_t word);
  std::uint64_t hash_ = 0x243F6A8885A308D3ull;
  std::uint64_t size_ = 0;
  unsigned char tail_[8] = {};
  std::size_t tail_size_ = 0;
};

// A body made of the changed text and ranges of the earlier file, written out in steps rather
// than put together in memory: the earlier file is open and was checked against its record,
// and nothing of it is held but the piece being copied.
class SplicedBody {
 public:
  SplicedBody(int earlier_fd, struct stat earlier, std::string recipe, std::string data,
              std::size_t size);
  ~SplicedBody();
  SplicedBody(const SplicedBody&) = delete;
  SplicedBody& operator=(const SplicedBody&) = delete;

  std::size_t size() const { return size_; }
  // Writes the body to `fd` in order, checking on the way that it is UTF-8 and that the earlier
  // file has not changed since it was checked. A failure of the body itself (not of the write)
  // is kept in `refusal()`, with the message the page receives.
  Status write_to(int fd);
  const std::string& refusal() const { return refusal_; }
  // The digest (text_digest) of what write_to wrote.
  std::uint64_t digest() const { return digest_; }

 private:
  friend class WrittenFiles;
  int earlier_fd_;
  struct stat earlier_;
  std::string recipe_;
  std::string data_;
  std::size_t size_;
  std::string refusal_;
  std::uint64_t digest_ = 0;
};

// A digest of a text's bytes that the page computes the same way (ui/bridge/bodyEncoding.ts),
// as 16 hex digits: the page compares it with the digest of its own text of a project it read,
// and only when they agree treats the file as one it wrote. Two 32-bit FNV-1a lanes.
std::string check_digest(std::string_view bytes);

// The command whose text result is a file's content, and so may be remembered like a write.
inline constexpr std::string_view kReadCommand = "read_text_file";

// The body described by `recipe`: space-separated steps, "d<n>" for the next n bytes of
// `data` and "c<offset>,<n>" for n bytes of `earlier` from offset. Every byte of `data` must
// be used; nothing may reach past the end of `earlier`; the result is at most `limit` bytes.
Result<std::string> splice_text(std::string_view recipe, std::string_view data,
                                std::string_view earlier, std::size_t limit);

class WrittenFiles {
 public:
  // Files remembered at once; the oldest is forgotten first (it is then sent whole).
  static constexpr std::size_t kRemembered = 32;

  // Remembers that `size` bytes with `digest` (text_digest) were written to `path`; answers the
  // name of this write.
  std::string record(const std::string& path, std::size_t size, std::uint64_t digest);

  // The body for a write to `path` made of ranges of the write named `from` and `data`, whole
  // in memory (for small bodies and checks; saves write it out with open_splice).
  Result<std::string> splice(const Vault& vault, const std::string& path, std::string_view from,
                             std::string_view recipe, std::string_view data) const;

  // The same body, to be written out in steps from the earlier file (SplicedBody), with the
  // same refusals as `splice` before anything is written.
  Result<std::shared_ptr<SplicedBody>> open_splice(const Vault& vault, const std::string& path,
                                                   std::string_view from, std::string recipe,
                                                   std::string data) const;

 private:
  struct Written {
    std::string name;
    std::size_t size = 0;
    std::uint64_t digest = 0;
    std::uint64_t order = 0;
  };
  std::optional<Written> find(const std::string& path) const;

  mutable std::mutex mutex_;
  std::map<std::string, Written> files_;
  std::uint64_t writes_ = 0;
};

}  // namespace tessaro
