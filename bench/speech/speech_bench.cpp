// Pieces of the speech benchmark (bench/speech/run.sh drives them and does the timing):
//
//   speech_bench serve
//       A loopback HTTPS server standing in for the speech service's upload endpoint. It reads
//       each upload as it arrives (nothing is kept), and answers an upload URL that carries the
//       SHA-256 and the length of what it received, so the run can check every byte arrived.
//       Prints "<port> <ca-file>" once ready; ends cleanly on SIGTERM or SIGINT.
//   speech_bench upload <file> <port> <ca-file>
//       One upload of <file> exactly as the application makes it (streamed, chunked); prints the
//       answer's upload URL.
//   speech_bench local-serve
//       A plain-HTTP server on loopback standing in for a speech server on this machine. It reads
//       the multipart form as it arrives, hashing only the file part, and answers verbose_json
//       whose text is that part's SHA-256 and length. Prints "<port>" once ready.
//   speech_bench local-upload <file> <port>
//       One transcription on this machine of <file> (not a video: sent as it is) exactly as the
//       application makes it: the grant check, the multipart body streamed from disk with its
//       length announced; prints the answer's text.
//   speech_bench extract <ffmpeg> <video> <temp-folder>
//       One extraction exactly as the application makes it: temporary owner-only WAV file,
//       ffmpeg with the application's arguments, the check that the result holds sound; the
//       WAV file is removed again.
#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "speech/extraction.hpp"
#include "speech/local_transcription.hpp"
#include "speech/upload.hpp"
#include "support/tls_test_server.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

std::string hex(const unsigned char* bytes, unsigned length) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Blocks the stop signals before any thread starts, so only sigwait sees them.
sigset_t stop_signals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  return stop;
}

// What a stand-in received, read as it arrives and kept only as its SHA-256 and length.
class Received {
 public:
  Received() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Received() { EVP_MD_CTX_free(ctx_); }
  Received(const Received&) = delete;
  Received& operator=(const Received&) = delete;

  void add(const char* data, std::size_t size) {
    EVP_DigestUpdate(ctx_, data, size);
    length_ += size;
  }

  // "<sha-256 in hex>-<length>"
  std::string text() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digest_length = 0;
    EVP_DigestFinal_ex(ctx_, digest, &digest_length);
    return hex(digest, digest_length) + "-" + std::to_string(length_);
  }

 private:
  EVP_MD_CTX* ctx_;
  std::uint64_t length_ = 0;
};

// Serves on a free port of 127.0.0.1, prints the port and `detail` once ready, and ends on one
// of the `stop` signals.
int serve_until_stopped(httplib::Server& server, const sigset_t& stop, const std::string& detail) {
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "[bench] no port\n";
    return 1;
  }
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::cout << port << detail << std::endl;
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  server.stop();
  thread.join();
  return 0;
}

int serve() {
  const sigset_t stop = stop_signals();
  testing::TestCertificates certificates(testing::service_hosts());
  httplib::SSLServer server(certificates.cert_file().c_str(), certificates.key_file().c_str());
  auto receive = [](const httplib::Request&, httplib::Response& res,
                    const httplib::ContentReader& content) {
    Received received;
    content([&](const char* data, std::size_t size) {
      received.add(data, size);
      return true;
    });
    res.status = 200;
    res.set_content(
        R"({"upload_url": "https://cdn.assemblyai.com/upload/)" + received.text() + "\"}",
        "application/json");
  };
  server.Post("/v2/upload", receive);
  return serve_until_stopped(server, stop, " " + certificates.ca_file().string());
}

int local_serve() {
  const sigset_t stop = stop_signals();
  httplib::Server server;
  server.Post("/v1/audio/transcriptions", [](const httplib::Request&, httplib::Response& res,
                                             const httplib::ContentReader& content) {
    Received received;
    bool in_file = false;
    content(
        [&](const httplib::MultipartFormData& part) {
          in_file = part.name == "file";
          return true;
        },
        [&](const char* data, std::size_t size) {
          if (in_file) received.add(data, size);
          return true;
        });
    res.status = 200;
    res.set_content(
        R"({"text":")" + received.text() + R"(","words":[{"word":"x","start":0,"end":1}]})",
        "application/json");
  });
  return serve_until_stopped(server, stop, "");
}

int local_upload(const fs::path& file, const std::string& port) {
  const fs::path home = fs::canonical(file.parent_path());
  Vault vault(home / "state" / "access.json", home, home / "data", Store{});
  if (auto granted = grant_capable(vault, home / file.filename(), false, false); !granted) {
    std::cerr << "[bench] " << granted.error() << "\n";
    return 1;
  }
  HttpClient http;
  const LocalServices services{"", "", "http://127.0.0.1:" + port + "/v1", "bench"};
  auto answer =
      transcribe_on_this_machine(vault, http, services, (home / file.filename()).string());
  if (!answer) {
    std::cerr << "[bench] " << answer.error() << "\n";
    return 1;
  }
  std::cout << (*answer)["text"].get<std::string>() << "\n";
  return 0;
}

int upload(const fs::path& file, const std::string& port, const std::string& ca_file) {
  HttpClient http;
  http.set_test_endpoints({"api.assemblyai.com:443:127.0.0.1:" + port}, ca_file);
  auto url = upload_file(http, "bench-key", file);
  if (!url) {
    std::cerr << "[bench] " << url.error() << "\n";
    return 1;
  }
  std::cout << *url << "\n";
  return 0;
}

int extract(const fs::path& ffmpeg, const fs::path& video, const fs::path& temp_folder) {
  auto wav = TempAudioFile::create(temp_folder);
  if (!wav) {
    std::cerr << "[bench] " << wav.error() << "\n";
    return 1;
  }
  const int fd = ::open(video.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "[bench] cannot open " << video << "\n";
    return 1;
  }
  auto done = extract_audio(ffmpeg, fd, wav->path(), std::cerr);
  ::close(fd);
  if (!done) {
    std::cerr << "[bench] " << done.error() << "\n";
    return 1;
  }
  std::cout << fs::file_size(wav->path()) << "\n";
  return 0;
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 2) return tessaro::serve();
  if (mode == "upload" && argc == 5) return tessaro::upload(argv[2], argv[3], argv[4]);
  if (mode == "extract" && argc == 5) return tessaro::extract(argv[2], argv[3], argv[4]);
  if (mode == "local-serve" && argc == 2) return tessaro::local_serve();
  if (mode == "local-upload" && argc == 4) return tessaro::local_upload(argv[2], argv[3]);
  std::cerr
      << "usage: speech_bench serve | upload <file> <port> <ca> | "
         "extract <ffmpeg> <video> <temp-folder> | local-serve | local-upload <file> <port>\n";
  return 2;
}
