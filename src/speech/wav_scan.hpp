// Reads the chunk structure of a RIFF/WAVE file far enough to tell whether it holds any sound.
//
// ffmpeg can end with status 0 and still write a WAV file whose data chunk is empty (a source
// whose audio track has no packets). Uploading that would only fail later, at the speech service,
// with a less helpful message, so the extraction looks at the file first. The data chunk is found
// by walking the chunks: ffmpeg puts a LIST chunk (encoder name) between "fmt " and "data", so
// the samples do not start at byte 44.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tessaro {

// Random access to the bytes of a file, so the walk works the same on a file and in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Up to `length` bytes from `offset`; fewer only at the end of the source.
  virtual Result<std::string> read(std::uint64_t offset, std::size_t length) const = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Result<std::string> read(std::uint64_t offset, std::size_t length) const override;

 private:
  std::string_view bytes_;
};

struct WavLayout {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;  // bytes of one sample frame (all channels)
  std::uint64_t data_offset = 0;  // first byte of the samples
  // Sample bytes actually present: the declared size of the data chunk, cut at the end of the
  // file when the file is shorter (a writer that never went back to fill in the size).
  std::uint64_t data_bytes = 0;

  std::uint64_t frames() const { return block_align == 0 ? 0 : data_bytes / block_align; }
};

// The layout of a WAVE file, or why it is not one ("not a RIFF/WAVE file", "no fmt chunk",
// "no data chunk", "truncated chunk header", ...). Chunks of odd size are followed by one pad
// byte, which is skipped.
Result<WavLayout> scan_wav(const ByteSource& source);

// True when the file is a WAVE file with at least one whole sample frame; false when it is not
// a WAVE file, has no data chunk, or the data chunk is empty. Fails only when the file cannot
// be read.
Result<bool> wav_has_samples(const std::filesystem::path& path);

}  // namespace tessaro
