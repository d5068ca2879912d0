// The core's summary of one project file for the home list, step by step: streaming through the
// file with the summary's SAX handler (what a list showing costs while nothing is kept of the
// file), the same answer from the summary cache (what it costs once the file is known), against
// the whole read alone and the whole read with a full parse into a document (what listing cost
// when every file's text was read and parsed).
//
//   scripts/tessaro bench summary [hours]      (a generated project of that many hours; 30)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/json_read.hpp"
#include "grants/file_io.hpp"
#include "grants/project_summary.hpp"
#include "grants/summary_cache.hpp"

using namespace tessaro;

namespace {

double median_ms(int runs, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

Json summary_of(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::exit(1);
  std::vector<char> buffer(std::size_t{1} << 20);
  auto summary = summarize_project([&]() -> Result<std::string_view> {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) return fail("read failed");
    return std::string_view(buffer.data(), static_cast<std::size_t>(n));
  });
  ::close(fd);
  if (!summary || !*summary) {
    std::fprintf(stderr, "no summary: %s\n", summary ? "blank" : summary.error().c_str());
    std::exit(1);
  }
  return **summary;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: summary_core FILE [runs]\n");
    return 2;
  }
  const char* path = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  struct stat st {};
  if (::stat(path, &st) != 0) return 1;
  const double mb = static_cast<double>(st.st_size) / 1048576.0;

  Json summary;
  const double stream = median_ms(runs, [&] { summary = summary_of(path); });
  const auto cache_file = std::filesystem::temp_directory_path() /
                          ("tessaro-summary-bench-" + std::to_string(::getpid()) + ".json");
  SummaryCache(cache_file).put(identity_of(st), summary);
  const double hit = median_ms(runs, [&] {
    SummaryCache cache(cache_file);  // as at a start: the cache file is read first
    struct stat now {};
    if (::stat(path, &now) != 0 || !cache.find(identity_of(now))) std::exit(1);
  });
  std::filesystem::remove(cache_file);
  const double read = median_ms(runs, [&] {
    if (!read_whole_file(path)) std::exit(1);
  });
  const double parse = median_ms(runs, [&] {
    auto text = read_whole_file(path);
    if (!text || !parse_json_bounded(*text)) std::exit(1);
  });

  std::printf("[summary] %s: %s\n", path, summary.dump().c_str());
  std::printf("\n| step (%.1f MB, median of %d) | time | MB/s |\n|---|---|---|\n", mb, runs);
  auto row = [&](const char* what, double ms) {
    std::printf("| %s | %.2f ms | %.0f |\n", what, ms, mb / (std::max(ms, 0.001) / 1000.0));
  };
  row("streaming summary, nothing kept yet", stream);
  row("summary from the cache (cache file read, file stat'ed)", hit);
  row("whole read alone", read);
  row("whole read + full parse into a document", parse);
  return 0;
}
