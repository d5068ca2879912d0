// The language model on this machine against a plain-HTTP server on loopback, as local model
// servers are: the exact request, every failure text, and the settings file in the state folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/ai_bridge.hpp"
#include "ai/local_services.hpp"
#include "support/plain_test_server.hpp"
#include "support/tls_test_server.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

using testing::PlainServer;

// Exercises the local model in three layers. The LocalModelTest cases call local_generate and
// test_local_model against a PlainServer and check both the answer and the requests the server
// recorded. PlainHttp goes one level down, to the rule in HttpClient that decides whether a plain
// request may leave at all. The LocalServicesFile cases cover the settings those calls take:
// checked_local_services normalizes or refuses them, then save_local_services and
// load_local_services carry them through a file.
constexpr const char* kAnswer =
    R"({"id":"c1","object":"chat.completion","choices":[{"index":0,"message":)"
    R"({"role":"assistant","content":"A rough cut."},"finish_reason":"stop"}]})";

class LocalModelTest : public ::testing::Test {
 protected:
  // The settings hold the address and the model; the request holds the provider, a model id, both
  // prompts and the token limit. The request's id differs on purpose, so a test notices if it is
  // sent in place of the configured model.
  Result<std::string> generate(const std::string& url, const std::string& model = "qwen3:8b") {
    return local_generate(http, {url, model, "", ""},
                          {"local", "ignored-id", "You edit films.", "Cut this.", 4096});
  }
  PlainServer server;
  HttpClient http;
};

TEST_F(LocalModelTest, RequestIsOpenAisChatBodyWithTheConfiguredModelAndNoKey) {
  server.reply(200, kAnswer);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    auto answer = generate(server.base(host) + "/v1");
    ASSERT_TRUE(answer) << host << ": " << answer.error();
    EXPECT_EQ(*answer, "A rough cut.");
  }
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/chat/completions");
    // Both sides are parsed, so the line breaks in the literal do not matter, but an extra or
    // missing field does. The limit is sent here as "max_tokens".
    EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"model":"qwen3:8b",
        "messages":[{"role":"system","content":"You edit films."},
        {"role":"user","content":"Cut this."}],"max_tokens":4096,"stream":false})"));
    EXPECT_EQ(r.headers.count("Authorization"), 0u);
    EXPECT_EQ(r.headers.find("Content-Type")->second, "application/json");
  }
}

TEST_F(LocalModelTest, FailuresHaveTheirMessages) {
  struct Case {
    int status;
    std::string body, content_type;
    httplib::Headers headers;
    // Only the start is compared, since the parser's own words follow in the case of the HTML
    // page.
    std::string message;  // the start of the message
  };
  const std::vector<Case> cases = {
      {500,
       R"({"error":"model not loaded"})",
       "application/json",
       {},
       R"(Local model error (500 Internal Server Error): {"error":"model not loaded"})"},
      {404, "404 page not found", "text/plain", {}, "Local model error (404 Not Found): 404 page"},
      // Never followed: a redirect would take the transcript to another host.
      {302,
       "",
       "text/plain",
       {{"Location", "http://192.168.1.9/v1/chat/completions"}},
       "Local model error (302 Found): "},
      {200,
       "<html><body>Welcome</body></html>",
       "text/html",
       {},
       "Failed to parse the local model's response: "},
      {200, R"({"choices":[]})", "application/json", {}, "No text response from the local model"},
      {200,
       R"({"choices":[{"message":{"content":null}}]})",
       "application/json",
       {},
       "No text response from the local model"},
  };
  // The reply is replaced in each round, so every case meets exactly its own answer.
  for (const auto& c : cases) {
    server.reply(c.status, c.body, c.content_type, c.headers);
    auto answer = generate(server.base());
    ASSERT_FALSE(answer) << c.message;
    EXPECT_TRUE(answer.error().starts_with(c.message)) << answer.error();
  }
  // One request per case: no failure is retried.
  EXPECT_EQ(server.seen().size(), cases.size());
}

TEST_F(LocalModelTest, AnswersAreBoundedAsThoseOfTheCloudProviders) {
  // 40u << 20 is 41,943,040 bytes, past the 32 MB limit. The size is reported even though the
  // status is 200 and the body is not JSON.
  server.reply(200, std::string(40u << 20, 'x'));
  EXPECT_EQ(generate(server.base()).error(),
            "Local model request failed: the answer is larger than 32 MB");
  // The page is 6 + 10000 + 7 = 10013 bytes long. The message keeps the first 4000 and counts the
  // other 6013 after an ellipsis, which is the three escaped bytes below.
  const std::string page = "<html>" + std::string(10000, 'e') + "</html>";
  server.reply(502, page, "text/html");
  EXPECT_EQ(generate(server.base()).error(),
            "Local model error (502 Bad Gateway): " + page.substr(0, 4000) +
                "\xE2\x80\xA6 [6013 more bytes]");
}

TEST_F(LocalModelTest, NothingListeningIsNamedByTheAddress) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
  auto answer = generate(url + "/v1");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Could not reach the local model at " + url + "/v1");
  // Given without a path, the address is reported in its normalized form with a closing "/", while
  // "/v1" above stays as it was.
  auto tested = test_local_model(http, url, "m");
  ASSERT_FALSE(tested);
  EXPECT_EQ(tested.error(), "Could not reach the local model at " + url + "/");
}

TEST_F(LocalModelTest, RefusalsSendNothing) {
  // The case with a blank model uses the live server's address, so a request that slipped out
  // would be seen at the end. A loopback address with a user name gets its own message, not the
  // one about other machines.
  const struct {
    std::string url, model, message;
  } cases[] = {
      {"", "m", "No model server on this machine is set up. Add it in Settings."},
      {server.base(), " ", "No model server on this machine is set up. Add it in Settings."},
      // A settings file edited by hand is held to the same rule.
      {"http://192.168.1.9:8080/v1", "m",
       "Only addresses on this machine are accepted: http://127.0.0.1, http://localhost or "
       "http://[::1], with any port and an optional path such as /v1."},
      {"http://u:p@127.0.0.1:1/", "m",
       "The address of a server on this machine must not carry a user name or password."},
  };
  for (const auto& c : cases) {
    auto answer = generate(c.url, c.model);
    ASSERT_FALSE(answer) << c.url;
    EXPECT_EQ(answer.error(), c.message);
  }
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(LocalModelTest, TestSendsOneTokenAndAnswersTheStatus) {
  server.reply(200, kAnswer);
  // The slash after "/v1" and the spaces around the name are accepted; the name is sent trimmed,
  // as "llama".
  auto tested = test_local_model(http, server.base() + "/v1/", "  llama ");
  ASSERT_TRUE(tested) << tested.error();
  // The caller gets the status line, not the text the model produced.
  EXPECT_EQ(*tested, "200 OK");
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  const Json body = Json::parse(seen[0].body);
  EXPECT_EQ(body["max_tokens"], 1);
  EXPECT_EQ(body["model"], "llama");
  // An error status is worded just as it is for a generation.
  server.reply(401, "no");
  EXPECT_EQ(test_local_model(http, server.base(), "llama").error(),
            "Local model error (401 Unauthorized): no");
}

TEST(PlainHttp, IsSentOnlyToLoopbackAndOnlyWhenAsked) {
  PlainServer server;
  HttpClient http;
  HttpRequest plain;
  plain.method = "POST";
  plain.body = "{}";
  plain.url = server.base() + "/x";
  // Without the request saying so, plain HTTP is not spoken even to this machine.
  auto res = http.send(plain);
  EXPECT_FALSE(res);
  // The flag stays set for the loop below, so those refusals are due to the address alone.
  plain.plain_loopback = true;
  res = http.send(plain);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 200);
  // In turn: a private network address, the unspecified address, loopback but over https, and a
  // public name. The flag admits none of them.
  for (const char* url : {"http://192.168.1.9:8080/x", "http://0.0.0.0:1/", "https://127.0.0.1/",
                          "http://example.com/"}) {
    plain.url = url;
    res = http.send(plain);
    ASSERT_FALSE(res) << url;
    EXPECT_EQ(res.error(), "plain HTTP is only sent to an address on this machine");
  }
  // Only the one permitted request arrived; the first attempt, without the flag, sent nothing.
  EXPECT_EQ(server.seen().size(), 1u);
}

class LocalServicesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so the tests of this fixture do not share a folder.
    folder = fs::temp_directory_path() /
             ("tessaro-local-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left under the same name. The folder is not created
    // again, so each test starts without one.
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(LocalServicesFile, SavedAddressesAreNormalizedAndReadBack) {
  const fs::path file = folder / "state" / "local_services.json";
  // A file that does not exist is no error: it gives empty settings.
  auto none = load_local_services(file);
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, LocalServices{});

  // Spaces are trimmed, the host is put in lower case and an address without a path gains "/"; the
  // path "/v1" is kept as typed.
  auto checked = checked_local_services(
      {" http://LOCALHOST:11434/v1 ", " qwen3:8b ", "http://[::1]:9000", "whisper-1"});
  ASSERT_TRUE(checked) << checked.error();
  const LocalServices expected{"http://localhost:11434/v1", "qwen3:8b", "http://[::1]:9000/",
                               "whisper-1"};
  EXPECT_EQ(*checked, expected);
  // Neither the folder nor its "state" subfolder exists yet, so saving has to create them.
  ASSERT_TRUE(save_local_services(file, *checked));
  auto loaded = load_local_services(file);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(*loaded, expected);
  EXPECT_EQ(local_services_json(*loaded),
            Json::parse(R"({"modelUrl":"http://localhost:11434/v1","modelName":"qwen3:8b",
              "speechUrl":"http://[::1]:9000/","speechModel":"whisper-1"})"));
}

TEST_F(LocalServicesFile, RefusedAddressesNameTheirField) {
  auto model = checked_local_services({"http://10.1.1.1/v1", "m", "", ""});
  ASSERT_FALSE(model);
  EXPECT_TRUE(model.error().starts_with("Model server address: Only addresses on this machine"))
      << model.error();
  // The exact match below also shows that the refused address, password included, is not repeated
  // in the message.
  auto speech = checked_local_services({"", "", "http://user:pw@localhost/", "w"});
  ASSERT_FALSE(speech);
  EXPECT_EQ(speech.error(),
            "Speech server address: The address of a server on this machine must not carry a "
            "user name or password.");
}

TEST_F(LocalServicesFile, ABrokenFileIsReportedNotGuessed) {
  const fs::path file = folder / "local_services.json";
  // Needed because an ofstream creates a file but not the folder it lies in.
  fs::create_directories(folder);
  // The first text is JSON cut off in the middle; the second is valid JSON but an array, not an
  // object with the settings.
  for (const char* text : {"{\"modelUrl\": ", "[1, 2]"}) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is loaded.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    auto loaded = load_local_services(file);
    ASSERT_FALSE(loaded) << text;
    EXPECT_TRUE(
        loaded.error().starts_with("Could not read the settings of the servers on this machine: "))
        << loaded.error();
  }
}

}  // namespace
}  // namespace tessaro
