// The publisher's tool, run as the publisher runs it, against the application's verifier.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/tool_runner.hpp"
#include "support/tls_test_server.hpp"
#include "update/ed25519.hpp"
#include "update/manifest.hpp"
#include "update/sha256.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

const std::string kHost(update_settings::kUpdateHost);

// Runs the tool as a separate process, so tests see just its exit code, its output and the files
// it writes.
class SignManifestTool : public ::testing::Test {
 protected:
  // Clearing first matters because process ids are reused: a key file left by an earlier run would
  // make keygen refuse to write.
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Only a failure to run the tool is recorded here. A non-zero exit is a normal answer, which
  // callers must check themselves.
  platform::ToolOutput run(const std::vector<std::string>& args) {
    auto output = platform::run_tool(SIGN_MANIFEST_TOOL, args);
    EXPECT_TRUE(output) << output.error();
    return output.value_or(platform::ToolOutput{});
  }

  // A throw-away key made by the tool; answers its public half.
  std::string keygen() {
    // The secret goes to key_file and the public half to standard output. The trailing newline is
    // stripped so that the result can be passed straight to the verifier.
    auto output = run({"keygen", key_file.string()});
    EXPECT_EQ(output.exit_code, 0) << output.err;
    std::string pub = output.out;
    while (!pub.empty() && pub.back() == '\n') pub.pop_back();
    return pub;
  }

  // The process id keeps test processes running at the same time apart. key_file is built from
  // folder, so it must stay declared after it.
  fs::path folder = fs::temp_directory_path() / ("tessaro-sign-" + std::to_string(::getpid()));
  fs::path key_file = folder / "secret.key";
};

TEST_F(SignManifestTool, WritesADocumentTheApplicationAccepts) {
  const std::string pub = keygen();
  struct stat info {};
  ASSERT_EQ(::stat(key_file.c_str(), &info), 0);
  // The mask drops the file type bits. What remains must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(run({"public-key", key_file.string()}).out, pub + "\n");

  const fs::path image = folder / "Tessaro_2.0.1.dmg";
  // The temporary stream closes at the end of this statement, so the image is complete on disk
  // before the tool hashes it.
  std::ofstream(image, std::ios::binary) << std::string(100000, 'd');
  const std::string url = "https://" + kHost + "/tessaro/releases/Tessaro_2.0.1.dmg";
  const fs::path out = folder / "latest.json";
  auto signed_run = run({"sign", key_file.string(), "--version", "2.0.1", "--sha256-of",
                         image.string(), "--url", url, "--notes", "Ünïcode notes\n- line two",
                         "--pub-date", "2026-12-15", "--out", out.string()});
  ASSERT_EQ(signed_run.exit_code, 0) << signed_run.err;

  const std::string document = testing::read_file(out);
  auto manifest = verify_signed_manifest(document, pub);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "2.0.1");
  // The tool computed its digest from the file named by --sha256-of; here the application's own
  // hash of the same bytes must agree.
  EXPECT_EQ(manifest->sha256, sha256_hex(testing::read_file(image)));
  EXPECT_EQ(manifest->url, url);
  EXPECT_EQ(manifest->notes, "Ünïcode notes\n- line two");
  EXPECT_EQ(manifest->pub_date, "2026-12-15");

  const Json top = Json::parse(document);
  // "signed" holds a string, not an object, and it starts with the context prefix. Version and url
  // also appear beside it at the top level.
  EXPECT_TRUE(top["signed"].get<std::string>().starts_with(update_settings::kContextPrefix));
  EXPECT_EQ(top["version"], "2.0.1");
  EXPECT_EQ(top["url"], url);

  // Another key's public half does not accept it.
  ASSERT_EQ(run({"keygen", (folder / "other.key").string()}).exit_code, 0);
  const std::string other = run({"public-key", (folder / "other.key").string()}).out;
  // A 32-byte public key takes 44 base64 characters, so this cuts off the newline the tool prints.
  EXPECT_FALSE(verify_signed_manifest(document, other.substr(0, 44)));
}

TEST_F(SignManifestTool, AcceptsRawAndBase64SeedsAndSecretKeys) {
  const std::string seed(32, '\x07');
  const std::string document_args_url = "https://" + kHost + "/x.dmg";
  std::string expected_pub;
  // The same seed is given as raw bytes and as base64 with surrounding whitespace, which the tool
  // must ignore.
  const struct {
    const char* name;
    std::string contents;
  } files[] = {
      {"seed.raw", seed},
      {"seed.b64", "  " + encode_base64(seed) + "\n"},
  };
  for (const auto& f : files) {
    std::ofstream(folder / f.name, std::ios::binary) << f.contents;
    auto pub = run({"public-key", (folder / f.name).string()});
    ASSERT_EQ(pub.exit_code, 0) << f.name << ": " << pub.err;
    // The raw seed comes first and sets the expected key, so the comparison below gains its
    // meaning with the base64 file.
    if (expected_pub.empty()) expected_pub = pub.out;
    EXPECT_EQ(pub.out, expected_pub) << f.name;
  }
  // The 64-byte secret key (seed + public half), raw.
  std::string secret = seed + *decode_base64_canonical(expected_pub.substr(0, 44));
  std::ofstream(folder / "secret.raw", std::ios::binary) << secret;
  EXPECT_EQ(run({"public-key", (folder / "secret.raw").string()}).out, expected_pub);
  // A secret key whose public half belongs to another seed is refused.
  secret[40] ^= 1;
  // Index 40 lies in the public half, bytes 32 to 63. The seed is still intact, so the mismatch
  // alone must cause the refusal.
  std::ofstream(folder / "broken.raw", std::ios::binary) << secret;
  EXPECT_NE(run({"public-key", (folder / "broken.raw").string()}).exit_code, 0);
  // One byte short of a seed, and not the 64 bytes of a secret key either.
  std::ofstream(folder / "short.raw", std::ios::binary) << std::string(31, 'x');
  EXPECT_NE(run({"public-key", (folder / "short.raw").string()}).exit_code, 0);
}

TEST_F(SignManifestTool, RefusesWhatTheApplicationWouldRefuseAndNeverOverwritesAKey) {
  keygen();
  // key_file exists already, so this second keygen has to fail.
  EXPECT_NE(run({"keygen", key_file.string()}).exit_code, 0);
  // Each case breaks one argument and keeps the others valid, so the message shows which check
  // refused it.
  const struct {
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {{"--version", "2.0.x", "--sha256", std::string(64, 'a'), "--url", "https://" + kHost + "/x"},
       "The update's version number is malformed."},
      {{"--version", "2.0", "--sha256", std::string(63, 'a'), "--url", "https://" + kHost + "/x"},
       "Manifest sha256 must be 64 hex characters"},
      {{"--version", "2.0", "--sha256", std::string(64, 'a'), "--url", "https://example.com/x"},
       "Update URL host must be " + kHost},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"sign", key_file.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto output = run(args);
    EXPECT_NE(output.exit_code, 0);
    EXPECT_NE(output.err.find(c.message), std::string::npos) << output.err;
    // No --out is given, and a refused manifest must not leave even part of a document on standard
    // output.
    EXPECT_TRUE(output.out.empty());
  }
}

}  // namespace
}  // namespace tessaro
