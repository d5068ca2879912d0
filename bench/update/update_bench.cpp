// Download + verify of a release image from a loopback TLS server, against
// `curl ... | sha256sum` of the same file from the same server in the same run, and the peak
// memory of the download process for each image size (it must not grow with the size).
//
//   update_bench <work-folder> <size-MiB>...        (run.sh beside this file builds and runs it)
//
// Every file it makes lives in <work-folder>; it removes them when done.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "net/http_client.hpp"
#include "support/tls_test_server.hpp"
#include "update/download.hpp"
#include "update/sha256.hpp"
#include "update/update_settings.hpp"

// The parent's environment, which run_child copies for each child before adding its own entries.
extern char** environ;

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kHost(update_settings::kUpdateHost);
// The version in this name matches the "9.0.0" that download_child passes, and bench removes a
// file of this name after each round, so change them together.
const std::string kImagePath = "/bench/Tessaro_9.0.0.dmg";

// Drops each event's content and keeps only the number, which download_child prints once the
// download has succeeded.
struct CountingEvents : platform::EventSink {
  void emit(const std::string&, const Json&) override { ++count; }
  std::uint64_t count = 0;
};

// Pseudo-random bytes (incompressible enough for TLS and disk), 1 MiB at a time.
std::string make_image(const fs::path& path, std::size_t mib) {
  std::ofstream out(path, std::ios::binary);
  // 2^17 words of 8 bytes are exactly 1 MiB, so `mib` is simply the number of blocks written.
  std::vector<std::uint64_t> block(1 << 17);
  // The seed must not be zero: the shifts and XORs below would then yield zeros for ever. Being
  // fixed, it gives the same bytes for the same size in every run.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  Sha256 hash;
  for (std::size_t i = 0; i < mib; ++i) {
    for (auto& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Hashing the block just written gives the expected digest without reading the image back.
    hash.update(bytes);
  }
  return hash.finish_hex();
}

// `status` is the raw wait status, zero only for a normal exit with code 0. The initial -1 stays
// when the child could not be started, so callers need just one test for both failures.
struct ChildRun {
  int status = -1;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Starts args[0], which must be a path since PATH is not searched, with stdout sent to a file and
// stderr inherited so that the child's errors stay visible. Time and peak memory are taken for
// this one child.
ChildRun run_child(const std::vector<std::string>& args, const std::vector<std::string>& env_add,
                   const fs::path& stdout_file) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), env_add.begin(), env_add.end());
  // These arrays point into the strings of env_text and args_copy, so both vectors must be
  // complete before the pointers are taken and must outlive the spawn. Each array ends with a null
  // pointer.
  std::vector<char*> envp, argv;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = args;
  for (auto& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  ChildRun run;
  pid_t pid = -1;
  // The clock starts before the spawn, so process start-up counts in both the curl and the
  // download figures.
  const auto start = Clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  rusage usage{};
  // A signal can interrupt the wait; without the retry the child would be left unreaped and its
  // status would stay -1.
  while (wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.max_rss_kib = usage.ru_maxrss;
  return run;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The child: one download_verified_dmg, as the command runs it.
int download_child(const std::string& work, const std::string& digest) {
  HttpClient http;  // reads the endpoint map and the test CA from the environment
  CountingEvents events;
  PendingOpen pending;
  const fs::path root(work);
  // Both tool paths name the script bench writes, which exits 0 whatever its arguments, so no real
  // signature work enters the figures.
  DownloadContext context{http,
                          events,
                          pending,
                          root / "data",
                          root / "Downloads",
                          SigningTools{root / "ok-tool", root / "ok-tool", "TEAM000000"},
                          VersionNumbers{0, 1, 0}};
  auto path = download_verified_dmg(context, "https://" + kHost + kImagePath, digest, "9.0.0");
  if (!path) {
    std::cerr << "[update-bench] download failed: " << path.error() << "\n";
    return 1;
  }
  std::cout << "events " << events.count << "\n";
  return 0;
}

// For each size, makes an image and runs curl and the download in turn, twice. The table shows the
// best time of each and the highest memory peak of the download. The first failure ends the run
// with 1.
int bench(const fs::path& self, const fs::path& work, const std::vector<std::size_t>& sizes) {
  fs::create_directories(work / "Downloads");
  {
    std::ofstream(work / "ok-tool") << "#!/bin/sh\nexit 0\n";
    fs::permissions(work / "ok-tool", fs::perms::owner_all);
  }
  const fs::path image = work / "image.dmg";

  testing::TlsTestServer server({kHost});
  // The handler looks at the file afresh on each request, so one route serves every size in turn.
  server.on("GET", kImagePath, [&image](const httplib::Request&, httplib::Response& res) {
    const auto size = fs::file_size(image);
    // The descriptor is shared by the two callbacks below: the first reads from it, the second
    // closes it when the response is over.
    auto fd = std::make_shared<int>(::open(image.c_str(), O_RDONLY | O_CLOEXEC));
    res.set_content_provider(
        size, "application/octet-stream",
        [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          static thread_local std::vector<char> buffer(256 * 1024);
          // Sends at most 256 KiB per call from the offset the server asks for, so the image is
          // never held whole in this process. End of file or a read error returns false, which
          // aborts the response.
          const ssize_t n = ::pread(*fd, buffer.data(), std::min(length, buffer.size()),
                                    static_cast<off_t>(offset));
          return n > 0 && sink.write(buffer.data(), static_cast<std::size_t>(n));
        },
        [fd](bool) { ::close(*fd); });
  });
  // Sends connections for the update host's port 443 to the loopback port, in the form curl's
  // --connect-to takes. The download child gets the same text through its environment.
  const std::string connect_to = kHost + ":443:127.0.0.1:" + std::to_string(server.port());
  const std::vector<std::string> env = {"TESSARO_TEST_CONNECT_TO=" + connect_to,
                                        "TESSARO_TEST_CA_FILE=" + server.ca_file()};
  const std::string curl_pipeline = "curl -sS --cacert '" + server.ca_file() + "' --connect-to " +
                                    connect_to + " https://" + kHost + kImagePath + " | sha256sum";

  std::printf("%-8s %-26s %10s %10s %8s %14s\n", "size", "run", "seconds", "MiB/s", "ratio",
              "peak RSS MiB");
  for (std::size_t mib : sizes) {
    const std::string digest = make_image(image, mib);
    double best_curl = 1e9, best_ours = 1e9;
    long rss = 0;
    for (int round = 0; round < 2; ++round) {
      auto curl = run_child({"/bin/sh", "-c", curl_pipeline}, {}, work / "curl.out");
      // A pipeline's status is that of sha256sum alone, so a failed curl can still give 0.
      // Comparing the 64 hex digits at the start of the output catches that.
      if (curl.status != 0 || read_all(work / "curl.out").substr(0, 64) != digest) {
        std::cerr << "[update-bench] curl | sha256sum failed or disagreed\n";
        return 1;
      }
      best_curl = std::min(best_curl, curl.seconds);

      // The download runs in a fresh process of this same program, so its peak memory leaves out
      // the server and the image maker.
      auto ours =
          run_child({self.string(), "--download", work.string(), digest}, env, work / "ours.out");
      if (ours.status != 0) return 1;
      best_ours = std::min(best_ours, ours.seconds);
      rss = std::max(rss, ours.max_rss_kib);
      fs::remove(work / "Downloads" / "Tessaro_9.0.0.dmg");
    }
    const double mibs = static_cast<double>(mib);
    std::printf("%-8s %-26s %10.2f %10.0f %8s %14s\n", (std::to_string(mib) + "M").c_str(),
                "curl | sha256sum", best_curl, mibs / best_curl, "1.00", "-");
    // The ratio is our time over curl's: 2.5 s against 2.0 s prints 1.25, meaning a quarter
    // slower.
    std::printf("%-8s %-26s %10.2f %10.0f %8.2f %14.1f\n", (std::to_string(mib) + "M").c_str(),
                "download_verified_dmg", best_ours, mibs / best_ours, best_ours / best_curl,
                static_cast<double>(rss) / 1024.0);
    std::fflush(stdout);
    fs::remove(image);
  }
  return 0;
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
  // Must come before the count check below, which would let these four arguments through as a work
  // folder and sizes.
  if (argc == 4 && std::string(argv[1]) == "--download") {
    return tessaro::download_child(argv[2], argv[3]);
  }
  if (argc < 3) {
    std::cerr << "usage: update_bench <work-folder> <size-MiB>...\n";
    return 2;
  }
  std::vector<std::size_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
  const std::filesystem::path work(argv[1]);
  // The link resolves to this program's absolute path, so the child starts whatever argv[0] or the
  // current folder is.
  const int rc = tessaro::bench(std::filesystem::canonical("/proc/self/exe"), work, sizes);
  std::error_code ignored;
  // Deletes the folder with everything in it, after success and failure alike. The error code
  // keeps a failed deletion from throwing, so `rc` is still returned.
  std::filesystem::remove_all(work, ignored);
  return rc;
}
