#include "base/deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstddef>

namespace tessaro {

std::optional<std::string> deflate_bytes(std::string_view bytes, int level) {
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) return std::nullopt;
  struct End {
    z_stream* s;
    ~End() { deflateEnd(s); }
  } end{&stream};

  // Grown in steps rather than sized by deflateBound: the bound is more than the input, and
  // memory reserved here is memory the window process holds while the page takes the answer.
  constexpr std::size_t kStep = std::size_t{1} << 20;
  constexpr std::size_t kMaxIn = std::size_t{1} << 30;  // avail_in is 32 bits wide
  std::string out;
  out.reserve(bytes.size() / 8 + 64);
  std::size_t taken = 0;
  int flush = Z_NO_FLUSH;
  while (true) {
    if (stream.avail_in == 0 && flush != Z_FINISH) {
      const std::size_t chunk = std::min(kMaxIn, bytes.size() - taken);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + taken));
      stream.avail_in = static_cast<uInt>(chunk);
      taken += chunk;
      if (taken == bytes.size()) flush = Z_FINISH;
    }
    const std::size_t filled = out.size();
    if (out.capacity() - filled < kStep) out.reserve(out.capacity() + std::max(kStep, filled / 2));
    out.resize(filled + kStep);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
    stream.avail_out = static_cast<uInt>(kStep);
    const int status = deflate(&stream, flush);
    out.resize(filled + (kStep - stream.avail_out));
    if (status == Z_STREAM_END) break;
    if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
  }
  return out;
}

}  // namespace tessaro
