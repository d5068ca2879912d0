// A throw-away home folder with granted media files, a speech key in memory, and the speech
// service played by a loopback HTTPS server.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/key_store.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "platform/tool_runner.hpp"
#include "speech/media_rules.hpp"
#include "support/memory_secret_store.hpp"
#include "support/tls_test_server.hpp"

namespace tessaro::testing {

namespace fs = std::filesystem;

inline constexpr const char* kSpeechKey = "aai-test-key-0123456789";

inline std::string speech_fixture(const std::string& name) {
  return read_file(fs::path(TESSARO_FIXTURES) / "speech" / name);
}

// mkdtemp writes the chosen name over the six X characters in place, so the pattern has to be a
// mutable string. The canonical form is returned so that paths built on it still equal resolved
// paths when the system temp folder is reached through a symlink.
inline fs::path make_temp_folder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return fs::canonical(pattern);
}

// Gives 64 lowercase hex characters, high nibble first: byte 0x3f becomes "3f". When large bodies
// differ, a failed comparison prints two digests instead of the bodies.
inline std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lists bare names without descending into subfolders. The order is unspecified, and a missing
// folder makes the iterator throw.
inline std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// ffmpeg's own test sources: one second of a small test picture, one of a 440 Hz tone, and the
// film of both that most tests extract sound from.
inline const std::string kTestPicture = "-f lavfi -i testsrc=size=64x48:rate=10:duration=1";
inline const std::string kTestTone = "-f lavfi -i sine=frequency=440:duration=1";
inline const std::string kTestClip = kTestPicture + " " + kTestTone + " -pix_fmt yuv420p -shortest";

// Writes `path` with the real `ffmpeg` from `inputs` (its arguments before the output); false
// where ffmpeg fails.
inline bool make_media(const std::string& ffmpeg, const fs::path& path, const std::string& inputs) {
  fs::create_directories(path.parent_path());
  const std::string command =
      ffmpeg + " -nostdin -hide_banner -loglevel error " + inputs + " -y '" + path.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The WAV bytes the extraction should produce from `source`: the same command, run here, its
// output kept in `scratch` only while it is read.
inline std::string expected_wav(const std::string& ffmpeg, const fs::path& source,
                                const fs::path& scratch) {
  const fs::path out = scratch / "expected.wav";
  auto run = platform::run_tool(ffmpeg, ffmpeg_arguments(source.string(), out.string()));
  EXPECT_TRUE(run && run->exited && run->exit_code == 0);
  std::string bytes = read_file(out);
  fs::remove(out);
  return bytes;
}

class SpeechTest : public ::testing::Test {
 protected:
  // One server serves the whole suite. A derived class that declares its own SetUpTestSuite hides
  // this one and must call it, or server() dereferences a null pointer.
  static void SetUpTestSuite() { server_ = std::make_unique<TlsTestServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    root_ = make_temp_folder("tessaro-speech");
    home_ = root_ / "home";
    temp_ = root_ / "tmp";
    fs::create_directories(home_);
    fs::create_directories(temp_);
    vault_ = std::make_unique<Vault>(home_ / ".local/share/com.tessaro.editor/state/access.json",
                                     home_, home_ / ".local/share/com.tessaro.editor", Store{});
    ASSERT_TRUE(keys_.set(*provider_account("assemblyai"), kSpeechKey));
    // The server outlives the single test, so requests recorded by an earlier test are dropped
    // here.
    server().clear_requests();
    server().route(http_);
  }

  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static TlsTestServer& server() { return *server_; }

  // A failed ASSERT inside a helper returns from the helper only; the calling test is marked as
  // failed but runs on.
  void grant_file(const fs::path& p) { ASSERT_TRUE(grant_capable(*vault_, p, false, false)); }
  void grant_folder(const fs::path& p) { ASSERT_TRUE(grant_capable(*vault_, p, true, false)); }

  // A copy of `source` in the home folder, granted.
  fs::path granted_copy(const fs::path& source, const std::string& name) {
    const fs::path target = home_ / "Films" / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    grant_file(target);
    return target;
  }

  std::vector<RecordedRequest> requests() const { return server().requests(); }

  fs::path root_, home_, temp_;
  std::unique_ptr<Vault> vault_;
  // Must stay above keys_: members are initialised in declaration order, and keys_ is built from
  // this store.
  MemorySecretStore memory_;
  KeyStore keys_{memory_};
  HttpClient http_;

 private:
  static inline std::unique_ptr<TlsTestServer> server_;
};

}  // namespace tessaro::testing
