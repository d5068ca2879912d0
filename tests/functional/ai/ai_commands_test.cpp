// The AI rows of the command table wired to a real grant store (in a temporary folder), an
// in-memory key store and a loopback provider.
#include "lib/commands_ai.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ai/key_store.hpp"
#include "grants/outside_open.hpp"
#include "grants/vault.hpp"
#include "lib/dispatcher.hpp"
#include "net/http_client.hpp"
#include "speech/key_check.hpp"
#include "support/memory_secret_store.hpp"
#include "support/tls_test_server.hpp"
#include "update/pending_open.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Runs the AI commands from the JSON text a page would send through to the HTTP request or file
// that results. The fixture builds an AppContext from a Vault, a key store, an HTTP client and
// do-nothing platform objects, lets add_ai_commands fill the table, and points the client at the
// test server. Commands are run through call(), which hands them to a Dispatcher and turns the
// answer back into JSON. The tests then look at server, memory and store_file to see what a
// command did or left undone.
struct NoDialogs final : platform::Dialogs {
  platform::DialogAnswer show(const platform::DialogRequest&) override { return {}; }
};
struct NoEvents final : platform::EventSink {
  void emit(const std::string&, const Json&) override {}
};
struct NoOpener final : platform::Opener {
  Status open_uri(const std::string&) override { return ok(); }
};

class AiCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable string
    // ending in them, and root is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "tessaro-ai-cmd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // The folders above this file are not created here, so a test can take the file's existence as
    // proof that a command wrote it.
    store_file = root / "app" / "state" / "access.json";
    vault = std::make_unique<Vault>(store_file, root, root / "app", Store{});
    ctx = std::make_unique<AppContext>(
        AppContext{*vault, pending, keys, http, dialogs, events, opener, outside});
    add_ai_commands(table, *ctx);
    // From here on requests to the providers' public addresses arrive at the loopback server.
    server.route(http);
  }
  void TearDown() override { fs::remove_all(root); }

  // Through the dispatcher, as the page's calls go: its argument checks are part of each row.
  Result<Json> call(const std::string& name, const Json& args) {
    Dispatcher dispatcher(table);
    auto prepared = dispatcher.prepare(Json{{"cmd", name}, {"args", args}}.dump());
    // An error from prepare() and one from run() end in the same Result, so tests tell them apart
    // by the message.
    if (!prepared) return fail(prepared.error());
    // Called directly whatever the row's kind, so an async command has also given its answer
    // before the test looks at its effects.
    auto answer = prepared->run();
    if (!answer) return fail(answer.error());
    return Json::parse(*answer);
  }

  fs::path root, store_file;
  testing::TlsTestServer server;  // outlives the client, whose pooled connections it serves
  MemorySecretStore memory;
  // Works on memory and so must be declared after it. A key put straight into memory is seen by
  // the commands.
  KeyStore keys{memory};
  HttpClient http;
  PendingOpen pending;
  OutsideOpens outside;
  NoDialogs dialogs;
  NoEvents events;
  NoOpener opener;
  std::unique_ptr<Vault> vault;
  // Declared after the objects it is built from, with the table after it: on destruction the rows
  // go first, then the context, then the vault.
  std::unique_ptr<AppContext> ctx;
  CommandTable table;
};

TEST_F(AiCommandsTest, RowsInTableOrderWithTheirArguments) {
  ASSERT_EQ(table.size(), 7u);
  const std::vector<std::string> names = {
      "save_api_key",       "get_api_key_status",  "test_api_key",    "ai_generate",
      "get_local_services", "save_local_services", "test_local_model"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table[i].name, names[i]);
  EXPECT_EQ(table[0].kind, CommandKind::sync);
  EXPECT_EQ(table[1].kind, CommandKind::sync);
  EXPECT_EQ(table[2].kind, CommandKind::async);
  EXPECT_EQ(table[3].kind, CommandKind::async);
  EXPECT_TRUE(table[1].args.empty());
  // Fatal on a mismatch, because the lines below index up to args[4].
  ASSERT_EQ(table[3].args.size(), 5u);
  EXPECT_EQ(table[3].args[1].name, "modelId");
  EXPECT_EQ(table[3].args[3].name, "userMessage");
  EXPECT_EQ(table[3].args[4].name, "maxTokens");
  EXPECT_EQ(table[3].args[4].type, ArgType::uint32);
  EXPECT_EQ(table[4].kind, CommandKind::sync);
  EXPECT_EQ(table[5].kind, CommandKind::sync);
  // The test waits for a server: never on the command thread.
  EXPECT_EQ(table[6].kind, CommandKind::async);
  ASSERT_EQ(table[5].args.size(), 4u);
  EXPECT_EQ(table[5].args[2].name, "speechUrl");
}

TEST_F(AiCommandsTest, SavingAKeyRecordsTheFlagInTheGrantStoreFile) {
  auto status = call("get_api_key_status", Json::object());
  ASSERT_TRUE(status);
  // Comparing the dumped text checks the order of the providers as well as their values.
  EXPECT_EQ(status->dump(),
            R"({"anthropic":false,"google":false,"openai":false,"assemblyai":false})");
  // While the flag is unset, the status is answered without a single read of the key store.
  EXPECT_EQ(memory.gets(), 0);

  // A blank value is accepted as a call but stores nothing: the flag stays unset and no file
  // appears.
  ASSERT_TRUE(call("save_api_key", {{"provider", "google"}, {"value", " "}}));
  EXPECT_FALSE(vault->has_keys());
  EXPECT_FALSE(fs::exists(store_file));

  auto saved = call("save_api_key", {{"provider", "google"}, {"value", "g-key"}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->is_null());
  EXPECT_TRUE(vault->has_keys());
  ASSERT_TRUE(fs::exists(store_file));
  EXPECT_EQ(Json::parse(testing::read_file(store_file)).at("has_keys"), true);

  status = call("get_api_key_status", Json::object());
  EXPECT_EQ(status->dump(),
            R"({"anthropic":false,"google":true,"openai":false,"assemblyai":false})");
  // Each view asks for the status; the flag already written is not written again.
  fs::remove(store_file);
  // With the file removed first, a needless second write would show itself by bringing the file
  // back.
  ASSERT_TRUE(call("get_api_key_status", Json::object()));
  EXPECT_FALSE(fs::exists(store_file));

  // Provider names are matched with their case: "anthropic" is known, "Anthropic" is not.
  auto unknown = call("save_api_key", {{"provider", "Anthropic"}, {"value", "k"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown provider: Anthropic");
}

TEST_F(AiCommandsTest, GenerateTakesOnlyWhole32BitLimits) {
  // This bypasses save_api_key, so the vault's flag stays unset; generation below finds the key
  // all the same.
  memory.put("com.tessaro.editor", "api_key_openai", "k");
  server.reply("POST", "/v1/chat/completions", 200,
               R"({"choices":[{"message":{"content":"the answer"}}]})");
  auto args = [](Json max_tokens) {
    return Json{{"provider", "openai"},
                {"modelId", "gpt-5.4"},
                {"system", ""},
                {"userMessage", "hi"},
                {"maxTokens", max_tokens}};
  };
  // A fraction, a negative number, 2^32 (one past the largest 32-bit value) and a number far
  // beyond any integer type.
  for (Json bad : {Json(1.5), Json(-1), Json(4294967296.0), Json(1e300)}) {
    auto answer = call("ai_generate", args(bad));
    ASSERT_FALSE(answer) << bad.dump();
    EXPECT_EQ(answer.error(),
              "Invalid arguments for command \"ai_generate\": argument \"maxTokens\" must be an "
              "unsigned 32-bit integer");
  }
  // The refusals came before any network traffic.
  EXPECT_TRUE(server.requests().empty());

  // 4294967295 is 2^32 - 1, the largest value accepted. It is passed as a floating-point number:
  // what counts is that it is whole, not how it is stored.
  auto answer = call("ai_generate", args(Json(4294967295.0)));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, Json("the answer"));
  EXPECT_EQ(Json::parse(server.requests().at(0).body).at("max_completion_tokens"), 4294967295u);

  auto probe = call("test_api_key", {{"provider", "other"}, {"key", "k"}});
  ASSERT_FALSE(probe);
  EXPECT_EQ(probe.error(), "Unsupported provider: other");
}

// The speech service's key goes through the same command to the speech module's check.
TEST_F(AiCommandsTest, AssemblyAiKeyCheck) {
  server.reply("GET", "/v2/transcript", 200, R"({"transcripts":[]})");
  ASSERT_TRUE(call("test_api_key", {{"provider", "assemblyai"}, {"key", "aai-typed"}}));
  ASSERT_EQ(server.requests().size(), 1u);
  auto r = server.requests()[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/v2/transcript");
  EXPECT_EQ(r.query, "limit=1");
  // The request still names the real host; only the connection was led to the test server.
  EXPECT_EQ(r.header("Host"), "api.assemblyai.com");
  // The key is the whole header value, with no scheme word such as "Bearer" before it.
  EXPECT_EQ(r.header("authorization"), "aai-typed");
  EXPECT_TRUE(r.body.empty());

  // This replaces the earlier reply for the same route. The exact match below shows that nothing
  // from the body is added to the message.
  server.reply("GET", "/v2/transcript", 401,
               testing::read_file(std::string(TESSARO_FIXTURES) +
                                  "/speech/error_401_Unauthorized.openapi-example.json"));
  auto checked = call("test_api_key", {{"provider", "assemblyai"}, {"key", "aai-bad"}});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "AssemblyAI error (401 Unauthorized)");

  // A key of spaces and line breaks counts as none and is refused before sending, so the server's
  // count stays at 2.
  auto blank = call("test_api_key", {{"provider", "assemblyai"}, {"key", " \n"}});
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), "No API key provided");
  EXPECT_EQ(server.requests().size(), 2u);

  // Must come last, since the client no longer reaches the server afterwards. A failed connection
  // has its own message, apart from an error status.
  testing::route_to_closed_port(http, server.ca_file());
  auto unreachable = assemblyai_check_key(http, "aai");
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().starts_with("AssemblyAI request failed: "))
      << unreachable.error();
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST_F(AiCommandsTest, LocalServicesAreKeptInTheStateFolderAndUsedByTheLocalProvider) {
  const Json none = {{"modelUrl", ""}, {"modelName", ""}, {"speechUrl", ""}, {"speechModel", ""}};
  EXPECT_EQ(call("get_local_services", Json::object()).value(), none);
  // A private network address is still another machine. The refusal must also leave no settings
  // file behind.
  auto refused = call("save_local_services", {{"modelUrl", "http://10.0.0.2:8080/v1"},
                                              {"modelName", "m"},
                                              {"speechUrl", ""},
                                              {"speechModel", ""}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Model server address: Only addresses on this machine"))
      << refused.error();
  EXPECT_FALSE(fs::exists(store_file.parent_path() / "local_services.json"));

  // Nothing listens on this port: the local provider reads the saved address and says so.
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
  // The form expected back: the name loses its leading space, the host becomes lower case, and an
  // address without a path gains "/".
  const Json saved = {{"modelUrl", url + "/v1"},
                      {"modelName", "qwen3:8b"},
                      {"speechUrl", "http://localhost:9000/"},
                      {"speechModel", "whisper-1"}};
  EXPECT_EQ(call("save_local_services", {{"modelUrl", url + "/v1"},
                                         {"modelName", " qwen3:8b"},
                                         {"speechUrl", "http://LOCALHOST:9000"},
                                         {"speechModel", "whisper-1"}})
                .value(),
            saved);
  EXPECT_TRUE(fs::exists(store_file.parent_path() / "local_services.json"));
  EXPECT_EQ(call("get_local_services", Json::object()).value(), saved);
  // No key was stored in this test, so the local provider gets as far as connecting without one.
  auto answer = call("ai_generate", {{"provider", "local"},
                                     {"modelId", "qwen3:8b"},
                                     {"system", "s"},
                                     {"userMessage", "u"},
                                     {"maxTokens", 10}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Could not reach the local model at " + url + "/v1");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tessaro
