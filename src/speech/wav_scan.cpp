/*
 * Walks the chunks of a RIFF/WAVE source to find where the samples lie and how many of their bytes
 * are present. wav_has_samples opens the file, wraps the descriptor in a FileByteSource and hands
 * it to scan_wav, which knows just the ByteSource interface and reads headers, not samples. A
 * failed read and a malformed file both come back from scan_wav as a failure; the error kept in
 * FileByteSource tells them apart afterwards.
 */
#include "speech/wav_scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include "base/system_error.hpp"

namespace tessaro {

namespace {

// The data chunk size a streaming writer leaves when it cannot seek back to fill it in.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr std::size_t kChunkHeader = 8;

// Each byte becomes unsigned first because plain char may be signed: 0xFF would otherwise widen to
// 0xFFFFFFFF and spoil the higher bytes. The bytes 10 01 00 00 (hex) give 0x0110, or 272. Four
// bytes must exist from `at`.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// Borrows the descriptor: wav_has_samples opens and closes it, and it must stay open while reads
// are made.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const override { return size_; }
  const std::string& error() const { return error_; }
  Result<std::string> read(std::uint64_t offset, std::size_t length) const override {
    std::string out(length, '\0');
    std::size_t got = 0;
    // pread may deliver less than asked, so the loop continues until the length is reached or the
    // file ends. The end gives a short result, not an error.
    while (got < length) {
      const ssize_t n =
          ::pread(fd_, out.data() + got, length - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = system_error_text(errno);
        return fail(error_);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
  }

 private:
  int fd_;
  std::uint64_t size_;
  mutable std::string error_;  // the last read failure, to tell it apart from a malformed file
};

}  // namespace

Result<std::string> MemoryByteSource::read(std::uint64_t offset, std::size_t length) const {
  if (offset >= bytes_.size()) return std::string();
  // With 10 bytes held, offset 8 and length 16 give the last 2 bytes. The check above keeps the
  // subtraction from wrapping.
  const auto n = std::min<std::uint64_t>(length, bytes_.size() - offset);
  return std::string(bytes_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(n)));
}

Result<WavLayout> scan_wav(const ByteSource& source) {
  auto head = source.read(0, 12);
  if (!head) return fail(head.error());
  if (head->size() < 12 || head->substr(0, 4) != "RIFF" || head->substr(8, 4) != "WAVE") {
    return fail("not a RIFF/WAVE file");
  }

  WavLayout layout;
  bool have_fmt = false;
  const std::uint64_t end = source.size();
  std::uint64_t at = 12;
  // Every step moves forward by at least the chunk header, so the walk ends.
  while (true) {
    if (at >= end) return fail(have_fmt ? "no data chunk" : "no fmt chunk");
    auto header = source.read(at, kChunkHeader);
    if (!header) return fail(header.error());
    if (header->size() < kChunkHeader) return fail("truncated chunk header");
    const std::string_view id = std::string_view(*header).substr(0, 4);
    const std::uint32_t size = le32(*header, 4);
    // The declared size covers neither header nor pad byte: a chunk at 36 with size 5 has its body
    // at 44 and the next header at 50. The sum is 64-bit, so a size near 4 GiB does not wrap.
    const std::uint64_t body = at + kChunkHeader;

    if (id == "fmt ") {
      if (size < 16) return fail("fmt chunk too short");
      auto fmt = source.read(body, 16);
      if (!fmt) return fail(fmt.error());
      if (fmt->size() < 16) return fail("truncated fmt chunk");
      layout.channels = le16(*fmt, 2);
      layout.sample_rate = le32(*fmt, 4);
      layout.block_align = le16(*fmt, 12);
      if (layout.block_align == 0) return fail("fmt chunk has no frame size");
      have_fmt = true;
    } else if (id == "data") {
      if (!have_fmt) return fail("data chunk before fmt chunk");
      // With the body at 44 in a 1044-byte file, 1000 bytes are present: a declared 600 stays 600,
      // while 4000 or kUnknownSize gives 1000.
      const std::uint64_t present = end - std::min(end, body);
      layout.data_offset = body;
      layout.data_bytes = size == kUnknownSize ? present : std::min<std::uint64_t>(size, present);
      return layout;
    }
    // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
    at = body + size + (size & 1u);
  }
}

Result<bool> wav_has_samples(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(system_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so the code is saved first.
    const int code = errno;
    ::close(fd);
    return fail(system_error_text(code));
  }
  FileByteSource source(fd, static_cast<std::uint64_t>(st.st_size));
  auto layout = scan_wav(source);
  ::close(fd);
  // Must come before the layout is looked at, or an unreadable file would be reported as one
  // without sound.
  if (!source.error().empty()) return fail(source.error());
  // A malformed file holds no sound anyone could transcribe.
  if (!layout) return false;
  return layout->frames() > 0;
}

}  // namespace tessaro
