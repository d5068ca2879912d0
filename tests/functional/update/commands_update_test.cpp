#include "lib/commands_update.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../../unit/update/test_signing.hpp"
#include "ai/key_store.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "support/tls_test_server.hpp"
#include "update/pending_open.hpp"
#include "update/update_settings.hpp"
#include "update/version.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

const std::string kHost(update_settings::kUpdateHost);

struct NoSecrets : platform::SecretStore {
  Result<std::optional<std::string>> get(std::string_view, std::string_view) override {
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
    server.route(http);
    add_update_commands(table, ctx);
  }

  const CommandSpec& row(const std::string& name) {
    for (const auto& spec : table) {
      if (spec.name == name) return spec;
    }
    throw std::runtime_error("no row " + name);
  }

  Result<Json> call(const std::string& name, const Json& args = Json::object()) {
    return row(name).handler(CallArgs(args));
  }

  fs::path folder =
      fs::temp_directory_path() / ("tessaro-update-commands-" + std::to_string(::getpid()));
  Vault vault{folder / "access.json", folder, folder / "data", Store{}};
  NoSecrets secrets;
  KeyStore keys{secrets};
  HttpClient http;
  PendingOpen pending;
  NoDialogs dialogs;
  NoEvents events;
  RecordingOpener opener;
  AppContext ctx{vault, pending, keys, http, dialogs, events, opener};
  testing::TlsTestServer server{{kHost}};
  CommandTable table;
};

TEST_F(UpdateCommands, RowsAreAsynchronousInTableOrder) {
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].name, "fetch_update_manifest");
  EXPECT_EQ(table[1].name, "download_verified_dmg");
  EXPECT_EQ(table[2].name, "open_downloaded_update");
  for (const auto& spec : table) EXPECT_EQ(spec.kind, CommandKind::async) << spec.name;
  EXPECT_TRUE(table[0].args.empty());
  EXPECT_TRUE(table[2].args.empty());
  ASSERT_EQ(table[1].args.size(), 3u);
  EXPECT_EQ(table[1].args[0].name, "url");
  EXPECT_EQ(table[1].args[1].name, "expectedSha256");
  EXPECT_EQ(table[1].args[2].name, "expectedVersion");
  for (const auto& arg : table[1].args) EXPECT_EQ(arg.type, ArgType::string);
}

TEST_F(UpdateCommands, FetchAnswersTheManifestWithoutAbsentMembers) {
  testing::TestKey key = testing::make_test_key();
  ::setenv("TESSARO_TEST_UPDATE_PUBLIC_KEY", key.public_base64().c_str(), 1);
  const std::string url = "https://" + kHost + "/tessaro/Tessaro_99.0.0.dmg";
  Json body = testing::manifest_body("99.0.0", std::string(64, 'A'), url);
  body["pub_date"] = nullptr;
  server.reply("GET", std::string(update_settings::kManifestPath), 200,
               testing::signed_document(key, body).dump());
  auto answer = call("fetch_update_manifest");
  ::unsetenv("TESSARO_TEST_UPDATE_PUBLIC_KEY");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(),
            Json({{"version", "99.0.0"}, {"sha256", std::string(64, 'A')}, {"url", url}}).dump());
}

TEST_F(UpdateCommands, DownloadOfTheRunningVersionIsRefusedBeforeAnyTraffic) {
  auto answer = call("download_verified_dmg", Json{{"url", "https://" + kHost + "/x.dmg"},
                                                   {"expectedSha256", std::string(64, '0')},
                                                   {"expectedVersion", TESSARO_VERSION}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Refusing this update: it is version " +
                                format_version(running_version()) +
                                ", which is the version you're already running. Nothing was "
                                "downloaded.");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateCommands, OpenTwiceOpensOnce) {
  fs::create_directories(folder);
  const fs::path image = folder / "Tessaro_9.0.0.dmg";
  std::ofstream(image) << "image";
  pending.put(image);
  auto first = call("open_downloaded_update");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->is_null());
  auto second = call("open_downloaded_update");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "No verified download is waiting to be opened");
  EXPECT_EQ(opener.opened.size(), 1u);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaro
