#include "speech/wav_scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tessaro {
namespace {

std::string u32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
          static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}
std::string u16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string chunk(const std::string& id, const std::string& body, bool pad = true) {
  std::string out = id + u32(static_cast<std::uint32_t>(body.size())) + body;
  if (pad && body.size() % 2 == 1) out += '\0';
  return out;
}

// PCM, 16 kHz, 16-bit: the format the extraction asks for.
std::string fmt_chunk(std::uint16_t channels = 1) {
  const std::uint16_t align = static_cast<std::uint16_t>(2 * channels);
  return chunk("fmt ",
               u16(1) + u16(channels) + u32(16000) + u32(16000u * align) + u16(align) + u16(16));
}

std::string riff(const std::string& chunks) {
  return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The layout ffmpeg writes: fmt, then a LIST/INFO chunk naming the encoder, then data.
std::string list_chunk() {
  return chunk("LIST", "INFO" + chunk("ISFT", std::string("Lavf59.27.100\0", 14)));
}

TEST(WavScan, FindsTheDataChunkWhereverItIs) {
  const std::string samples(3200, '\x01');  // 0.1 s
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t offset;
  } cases[] = {
      {"canonical 44-byte header", riff(fmt_chunk() + chunk("data", samples)), 44},
      {"LIST chunk before data", riff(fmt_chunk() + list_chunk() + chunk("data", samples)),
       44 + list_chunk().size()},
      // An odd-sized chunk carries a pad byte; reading the next header one byte early would
      // see "\0dat" and miss the data chunk.
      {"odd-sized chunk padded", riff(fmt_chunk() + chunk("junk", "abc") + chunk("data", samples)),
       36 + 12 + 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.bytes);
    auto layout = scan_wav(source);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->data_offset, c.offset);
    EXPECT_EQ(layout->data_bytes, samples.size());
    EXPECT_EQ(layout->frames(), 1600u);
    EXPECT_EQ(layout->sample_rate, 16000u);
    EXPECT_EQ(layout->channels, 1u);
  }
}

TEST(WavScan, ExactBytesOfAnFfmpegFileWithNoSamples) {
  // What ffmpeg 5.1 wrote for a Matroska file whose audio track had no packets (exit 0).
  const std::string bytes = riff(fmt_chunk() + list_chunk() + chunk("data", ""));
  ASSERT_EQ(bytes.size(), 78u);
  MemoryByteSource source(bytes);
  auto layout = scan_wav(source);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->data_offset, 78u);
  EXPECT_EQ(layout->frames(), 0u);
}

TEST(WavScan, CountsOnlyBytesThatArePresentAndWholeFrames) {
  // Declared size larger than the file: only what is there counts.
  std::string cut = riff(fmt_chunk() + "data" + u32(32000) + std::string(10, '\x02'));
  MemoryByteSource cut_source(cut);
  auto layout = scan_wav(cut_source);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->data_bytes, 10u);
  EXPECT_EQ(layout->frames(), 5u);

  // A writer that could not seek back leaves 0xFFFFFFFF: the rest of the file is the data.
  std::string streamed = riff(fmt_chunk() + "data" + u32(0xFFFFFFFFu) + std::string(8, '\x02'));
  MemoryByteSource streamed_source(streamed);
  layout = scan_wav(streamed_source);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->frames(), 4u);

  // One byte of a two-byte frame is not a sample.
  std::string half = riff(fmt_chunk() + chunk("data", "\x05"));
  MemoryByteSource half_source(half);
  layout = scan_wav(half_source);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->frames(), 0u);

  // Stereo: four bytes a frame.
  std::string stereo = riff(fmt_chunk(2) + chunk("data", std::string(6, '\x01')));
  MemoryByteSource stereo_source(stereo);
  layout = scan_wav(stereo_source);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->frames(), 1u);
}

TEST(WavScan, RefusesWhatIsNotAWaveFile) {
  const std::string good = riff(fmt_chunk() + list_chunk() + chunk("data", "abcd"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty file", "", "not a RIFF/WAVE file"},
      {"another RIFF type", "RIFF" + u32(4) + "AVI ", "not a RIFF/WAVE file"},
      {"not RIFF", "ID3\x03" + std::string(40, '\0'), "not a RIFF/WAVE file"},
      {"header only", riff(""), "no fmt chunk"},
      {"cut inside a chunk header", good.substr(0, 12 + 24 + 5), "truncated chunk header"},
      {"cut inside fmt", good.substr(0, 12 + 8 + 6), "truncated fmt chunk"},
      {"no data chunk", riff(fmt_chunk() + list_chunk()), "no data chunk"},
      {"data before fmt", riff(chunk("data", "abcd") + fmt_chunk()), "data chunk before fmt chunk"},
      {"fmt too short", riff(chunk("fmt ", std::string(14, '\x01')) + chunk("data", "ab")),
       "fmt chunk too short"},
      {"zero frame size",
       riff(chunk("fmt ", u16(1) + u16(1) + u32(16000) + u32(0) + u16(0) + u16(16)) +
            chunk("data", "ab")),
       "fmt chunk has no frame size"},
      // A chunk whose size runs past the end ends the walk instead of looping.
      {"huge chunk size", riff(fmt_chunk() + "LIST" + u32(0xFFFFFFF0u) + "INFO"), "no data chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.bytes);
    auto layout = scan_wav(source);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error(), c.error);
  }
}

}  // namespace
}  // namespace tessaro
