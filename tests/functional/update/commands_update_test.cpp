/*
 * Calls the update commands through their table rows, with a TLS test server in the place of the
 * update host and objects that do nothing or only record in the place of the desktop services.
 * UpdateCommands builds the context and the table. UpdateDownloadCommands adds a signed manifest,
 * an image address that answers 404, and environment variables that keep the folders inside the
 * test's own. A manifest has to be fetched before a download can be accepted, and the tests rely
 * on that order. Counting requests at the server shows which refusals came before any traffic.
 */
#include "lib/commands_update.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "../../unit/update/test_signing.hpp"
#include "ai/key_store.hpp"
#include "grants/outside_open.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "support/tls_test_server.hpp"
#include "update/pending_open.hpp"
#include "update/update_settings.hpp"
#include "update/version.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// The server is set up for this name and the manifest addresses are built from it, so both follow
// the setting.
const std::string kHost(update_settings::kUpdateHost);

struct NoSecrets : platform::SecretStore {
  Result<std::optional<std::string>> get(std::string_view, std::string_view) override {
    // A success without a value: the key is absent, which is not the same as a store that failed.
    return std::optional<std::string>();
  }
  Status set(std::string_view, std::string_view, std::string_view) override { return ok(); }
};
struct NoDialogs : platform::Dialogs {
  platform::DialogAnswer show(const platform::DialogRequest&) override { return {}; }
};
struct NoEvents : platform::EventSink {
  void emit(const std::string&, const Json&) override {}
};
// Keeps the addresses it is given and opens nothing, so a test can count how often the system
// would have been asked.
struct RecordingOpener : platform::Opener {
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return ok();
  }
  std::vector<std::string> opened;
};

class UpdateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests from this client now reach the test server. The rows added next work on ctx, which
    // uses the same client.
    server.route(http);
    add_update_commands(table, ctx);
  }

  // Returns a reference into the table and throws when the name is unknown, so a renamed command
  // shows up as a clear failure.
  const CommandSpec& row(const std::string& name) {
    for (const auto& spec : table) {
      if (spec.name == name) return spec;
    }
    throw std::runtime_error("no row " + name);
  }

  Result<Json> call(const std::string& name, const Json& args = Json::object()) {
    // Runs the handler directly on the test's thread. The row's asynchronous kind plays no part
    // here, and the answer is there on return.
    return row(name).handler(CallArgs(args));
  }

  // The process id keeps test processes running at the same time apart. The folder is only named
  // here; tests that need it create it.
  fs::path folder =
      fs::temp_directory_path() / ("tessaro-update-commands-" + std::to_string(::getpid()));
  Vault vault{folder / "access.json", folder, folder / "data", Store{}};
  NoSecrets secrets;
  KeyStore keys{secrets};
  HttpClient http;
  PendingOpen pending;
  OutsideOpens outside;
  NoDialogs dialogs;
  NoEvents events;
  RecordingOpener opener;
  // Members are initialised in the order of their declaration, so ctx has to stay below the
  // objects it is built from.
  AppContext ctx{vault, pending, keys, http, dialogs, events, opener, outside};
  testing::TlsTestServer server{{kHost}};
  CommandTable table;
};

TEST_F(UpdateCommands, RowsAreAsynchronousInTableOrder) {
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].name, "fetch_update_manifest");
  EXPECT_EQ(table[1].name, "download_verified_dmg");
  EXPECT_EQ(table[2].name, "open_downloaded_update");
  EXPECT_EQ(table[3].name, "get_update_handoff");
  EXPECT_TRUE(table[3].args.empty());
  for (const auto& spec : table) EXPECT_EQ(spec.kind, CommandKind::async) << spec.name;
  EXPECT_TRUE(table[0].args.empty());
  EXPECT_TRUE(table[2].args.empty());
  // Asserted, not just expected, because the lines below index the three arguments.
  ASSERT_EQ(table[1].args.size(), 3u);
  EXPECT_EQ(table[1].args[0].name, "url");
  EXPECT_EQ(table[1].args[1].name, "expectedSha256");
  EXPECT_EQ(table[1].args[2].name, "expectedVersion");
  for (const auto& arg : table[1].args) EXPECT_EQ(arg.type, ArgType::string);
}

TEST_F(UpdateCommands, FetchAnswersTheManifestWithoutAbsentMembers) {
  // The manifest is signed with a key made for this test, and the environment variable gives its
  // public half to the command as the one to check against.
  testing::TestKey key = testing::make_test_key();
  ::setenv("TESSARO_TEST_UPDATE_PUBLIC_KEY", key.public_base64().c_str(), 1);
  const std::string url = "https://" + kHost + "/tessaro/Tessaro_99.0.0.dmg";
  Json body = testing::manifest_body("99.0.0", std::string(64, 'A'), url);
  // A member that is null in the signed manifest must be left out of the answer, not passed on as
  // null.
  body["pub_date"] = nullptr;
  server.reply("GET", std::string(update_settings::kManifestPath), 200,
               testing::signed_document(key, body).dump());
  // The variable is cleared right after the call, before the first ASSERT, which could return
  // early and leave it set.
  auto answer = call("fetch_update_manifest");
  ::unsetenv("TESSARO_TEST_UPDATE_PUBLIC_KEY");
  ASSERT_TRUE(answer) << answer.error();
  // The digest comes back in the upper case it was published in.
  EXPECT_EQ(answer->dump(),
            Json({{"version", "99.0.0"}, {"sha256", std::string(64, 'A')}, {"url", url}}).dump());
}

TEST_F(UpdateCommands, DownloadOfTheRunningVersionIsRefusedBeforeAnyTraffic) {
  auto answer = call("download_verified_dmg", Json{{"url", "https://" + kHost + "/x.dmg"},
                                                   {"expectedSha256", std::string(64, '0')},
                                                   {"expectedVersion", TESSARO_VERSION}});
  ASSERT_FALSE(answer);
  // No manifest was fetched, yet the message is about the version, so that check comes before the
  // one for a verified update.
  EXPECT_EQ(answer.error(), "Refusing this update: it is version " +
                                format_version(running_version()) +
                                ", which is the version you're already running. Nothing was "
                                "downloaded.");
  EXPECT_TRUE(server.requests().empty());
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied, since the pointer from getenv may no longer be valid after setenv.
    // An empty optional records that the variable was not set, which differs from one set to an
    // empty string.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // Undone from last to first, so that a name set twice ends with its first saved value: with
    // "a" before, then "b" and "c", it goes back to "b" and then to "a".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first, it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first);
      }
    }
  }

 private:
  // The names are kept as pointers and must outlive this object, as string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

const std::string kHowToUpdate =
    "This build of Tessaro can't install updates itself. Install the new version the same way "
    "you installed this one (for example with your system's package manager), then start "
    "Tessaro again.";
const std::string kUnverified =
    "Refusing to download: this is not the update Tessaro checked. Check for updates again, then "
    "install from there.";
const std::string kImage = "/tessaro/releases/Tessaro_99.0.0.dmg";
const std::string kDigest(64, 'c');

class UpdateDownloadCommands : public UpdateCommands {
 protected:
  void SetUp() override {
    UpdateCommands::SetUp();
    fs::create_directories(folder);
    // The download's staging and Downloads folders come from the platform: keep them here.
    env.set("HOME", folder.string());
    env.set("XDG_DATA_HOME", (folder / "data").string());
    env.set("XDG_CONFIG_HOME", (folder / "config").string());
    env.set("TESSARO_TEST_UPDATE_PUBLIC_KEY", key.public_base64());
    server.reply("GET", std::string(update_settings::kManifestPath), 200,
                 testing::signed_document(
                     key, testing::manifest_body("99.0.0", kDigest, "https://" + kHost + kImage))
                     .dump());
    // A download that passes all checks ends in this 404, which tells it apart from a refusal
    // without the need for a real image.
    server.reply("GET", kImage, 404, "");
  }
  void TearDown() override { fs::remove_all(folder); }

  Result<Json> download(const std::string& url, const std::string& digest,
                        const std::string& version) {
    return call("download_verified_dmg",
                Json{{"url", url}, {"expectedSha256", digest}, {"expectedVersion", version}});
  }
  std::size_t image_requests() {
    std::size_t n = 0;
    // The comparison counts as 1 or 0, so requests for the manifest do not add to the sum.
    for (const auto& r : server.requests()) n += r.path == kImage;
    return n;
  }

  testing::TestKey key = testing::make_test_key();
  ScopedEnv env;
};

TEST_F(UpdateDownloadCommands, OnlyTheManifestThisRunVerifiedIsDownloaded) {
  // Stand-ins for the code-signing tools make the hand-off available in a test build.
  env.set("TESSARO_TEST_CODESIGN", "/bin/false");
  env.set("TESSARO_TEST_SPCTL", "/bin/false");
  const std::string url = "https://" + kHost + kImage;
  // The arguments match what the server would publish, but this run has not fetched the manifest
  // yet. The refusal does not fetch it either, as the next line shows.
  EXPECT_EQ(download(url, kDigest, "99.0.0").error(), kUnverified);
  EXPECT_TRUE(server.requests().empty());

  ASSERT_TRUE(call("fetch_update_manifest"));
  // Each row differs from the verified manifest in one value: the last digit of the digest, the
  // file name, a path that leads to the same place by way of "..", or a version with a part fewer
  // or more. The path with ".." shows that the address is not resolved before it is compared.
  struct Case {
    std::string url, digest, version;
  } refused[] = {
      {url, std::string(63, 'c') + "d", "99.0.0"},
      {"https://" + kHost + "/tessaro/releases/Other.dmg", kDigest, "99.0.0"},
      {"https://" + kHost + "/tessaro/releases/../releases/Tessaro_99.0.0.dmg", kDigest, "99.0.0"},
      {url, kDigest, "99.0"},
      {url, kDigest, "99.0.0.0"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(download(c.url, c.digest, c.version).error(), kUnverified)
        << c.url << " " << c.version;
  }
  EXPECT_EQ(image_requests(), 0u);

  // The verified one goes out (the digest in either case); the fake host has no image.
  EXPECT_EQ(download(url, std::string(64, 'C'), "99.0.0").error(),
            "Download failed: HTTP 404 Not Found");
  EXPECT_EQ(image_requests(), 1u);
  auto handoff = call("get_update_handoff");
  ASSERT_TRUE(handoff);
  EXPECT_EQ(handoff->dump(), Json({{"available", true}}).dump());
}

TEST_F(UpdateDownloadCommands, WithoutAHandOffNothingIsDownloaded) {
  ::unsetenv("TESSARO_TEST_CODESIGN");
  ::unsetenv("TESSARO_TEST_SPCTL");
  auto handoff = call("get_update_handoff");
  ASSERT_TRUE(handoff);
  EXPECT_EQ(handoff->dump(), Json({{"available", false}, {"howToUpdate", kHowToUpdate}}).dump());
  // The check still finds the newer version; its download is not started.
  auto manifest = call("fetch_update_manifest");
  ASSERT_TRUE(manifest) << manifest.error();
  // The missing hand-off holds back the download, not the check, so the user can still be told
  // about the newer version.
  EXPECT_EQ(manifest->at("version"), "99.0.0");
  EXPECT_EQ(download("https://" + kHost + kImage, kDigest, "99.0.0").error(), kHowToUpdate);
  EXPECT_EQ(image_requests(), 0u);
  // The refusal comes before the staging folder is made, so nothing is left on disk.
  EXPECT_FALSE(fs::exists(folder / "data" / "com.tessaro.editor" / "updates"));
}

TEST_F(UpdateCommands, OpenTwiceOpensOnce) {
  fs::create_directories(folder);
  const fs::path image = folder / "Tessaro_9.0.0.dmg";
  std::ofstream(image) << "image";
  // Puts the image where a finished download would leave it, so that no download is needed here.
  pending.put(image);
  auto first = call("open_downloaded_update");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->is_null());
  // The first call took the waiting image out of pending, so the second finds none and the opener
  // is not asked again.
  auto second = call("open_downloaded_update");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "No verified download is waiting to be opened");
  EXPECT_EQ(opener.opened.size(), 1u);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaro
