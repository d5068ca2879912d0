// The AI commands against TLS servers on loopback that answer under the providers' production
// host names: the exact request each provider receives and every failure text.
#include "ai/ai_bridge.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"
#include "support/memory_secret_store.hpp"
#include "support/tls_test_server.hpp"

namespace tessaro {
namespace {

using testing::RecordedRequest;
using testing::TlsTestServer;

std::string fixture(const std::string& name) {
  return testing::read_file(std::string(TESSARO_FIXTURES) + "/providers/" + name);
}

class AiBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { server.route(http); }

  void store_key(const std::string& provider, const std::string& key) {
    memory.put("com.tessaro.editor", "api_key_" + provider, key);
  }
  Result<std::string> generate(const std::string& provider, const std::string& model,
                               const ProviderLimits& limits = {}) {
    return ai_generate(keys, http, {provider, model, "You edit films.", "Cut this.", 4096}, limits);
  }
  RecordedRequest only_request() {
    auto seen = server.requests();
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? RecordedRequest{} : seen.front();
  }

  TlsTestServer server;
  HttpClient http;
  MemorySecretStore memory;
  KeyStore keys{memory};
};

void expect_json_request(const RecordedRequest& r, const std::string& path, const std::string& host,
                         const Json& body) {
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, path);
  EXPECT_EQ(r.query, "");
  EXPECT_EQ(r.header("Host"), host);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(r.body), body);
}

TEST_F(AiBridgeTest, AnthropicRequestAndAnswer) {
  store_key("anthropic", "sk-ant-1");
  server.reply("POST", "/v1/messages", 200,
               fixture("anthropic/message_200_server_tool_use_web_search_then_text.json"));
  auto answer = generate("anthropic", "claude-sonnet-4-5");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer->starts_with("Today in San Francisco, there are showers")) << *answer;

  auto r = only_request();
  expect_json_request(r, "/v1/messages", "api.anthropic.com",
                      Json::parse(R"({"model":"claude-sonnet-4-5","max_tokens":4096,
                        "system":"You edit films.",
                        "messages":[{"role":"user","content":"Cut this."}]})"));
  EXPECT_EQ(r.header("x-api-key"), "sk-ant-1");
  EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
  EXPECT_FALSE(r.has_header("Authorization"));
}

TEST_F(AiBridgeTest, OpenAiRequestAndAnswer) {
  store_key("openai", "sk-oa-2");
  server.reply("POST", "/v1/chat/completions", 200,
               fixture("openai/chat_completion_200_default.json"));
  auto answer = generate("openai", "gpt-5.4");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Hello! How can I assist you today?");

  auto r = only_request();
  expect_json_request(r, "/v1/chat/completions", "api.openai.com", Json::parse(R"({
      "model":"gpt-5.4",
      "messages":[{"role":"system","content":"You edit films."},{"role":"user","content":"Cut this."}],
      "max_completion_tokens":4096})"));
  EXPECT_EQ(r.header("Authorization"), "Bearer sk-oa-2");
  EXPECT_FALSE(r.has_header("x-api-key"));
}

TEST_F(AiBridgeTest, GoogleRequestAndJoinedAnswer) {
  store_key("google", "g-key-3");
  server.reply("POST", "/v1beta/models/gemini-3.1-pro-preview:generateContent", 200,
               R"({"candidates":[{"content":{"parts":[{"text":"Hello, "},{"text":"world"}]},
                   "finishReason":"STOP"}]})");
  auto answer = generate("google", "gemini-3.1-pro-preview");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Hello, world");

  auto r = only_request();
  expect_json_request(r, "/v1beta/models/gemini-3.1-pro-preview:generateContent",
                      "generativelanguage.googleapis.com", Json::parse(R"({
      "systemInstruction":{"parts":[{"text":"You edit films."}]},
      "contents":[{"parts":[{"text":"Cut this."}]}],
      "generationConfig":{"maxOutputTokens":4096}})"));
  EXPECT_EQ(r.header("x-goog-api-key"), "g-key-3");
}

struct StatusCase {
  std::string provider, model, path;
  int status;
  std::string body;
  std::string expected;
};

TEST_F(AiBridgeTest, ErrorStatusesCarryTheStatusLineAndTheBody) {
  for (auto provider : {"anthropic", "openai", "google"}) store_key(provider, "k");
  const std::string gemini = "/v1beta/models/gemini-3-flash-preview:generateContent";
  const std::vector<StatusCase> cases = {
      {"anthropic", "m", "/v1/messages", 401,
       fixture("anthropic/error_401_authentication_error.CONSTRUCTED.json"),
       "Anthropic error (401 Unauthorized): " +
           fixture("anthropic/error_401_authentication_error.CONSTRUCTED.json")},
      {"openai", "m", "/v1/chat/completions", 429,
       fixture("openai/error_429_rate_limit_exceeded.CONSTRUCTED.json"),
       "OpenAI error (429 Too Many Requests): " +
           fixture("openai/error_429_rate_limit_exceeded.CONSTRUCTED.json")},
      {"google", "gemini-3-flash-preview", gemini, 400,
       fixture("gemini/error_400_api_key_invalid.json"),
       "Google error (400 Bad Request): " + fixture("gemini/error_400_api_key_invalid.json")},
      {"google", "gemini-3-flash-preview", gemini, 403,
       fixture("gemini/error_403_api_not_enabled.json"),
       "Google error (403 Forbidden): " + fixture("gemini/error_403_api_not_enabled.json")},
      {"anthropic", "m", "/v1/messages", 500, "", "Anthropic error (500 Internal Server Error): "},
      {"openai", "m", "/v1/chat/completions", 302, "moved", "OpenAI error (302 Found): moved"},
      {"anthropic", "m", "/v1/messages", 529, "{\"type\":\"error\"}",
       "Anthropic error (529): {\"type\":\"error\"}"},
      {"openai", "m", "/v1/chat/completions", 400, "bad \xFF byte",
       "OpenAI error (400 Bad Request): bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    server.reply("POST", c.path, c.status, c.body);
    auto answer = generate(c.provider, c.model);
    ASSERT_FALSE(answer) << c.provider << " " << c.status;
    EXPECT_EQ(answer.error(), c.expected);
  }
}

struct BodyCase {
  std::string provider, model, path, body, expected_prefix;
};

TEST_F(AiBridgeTest, UnusableAnswersEndWithTheirMessages) {
  for (auto provider : {"anthropic", "openai", "google"}) store_key(provider, "k");
  const std::string gemini = "/v1beta/models/gemini-3-flash-preview:generateContent";
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::vector<BodyCase> cases = {
      {"anthropic", "m", "/v1/messages", "", "Failed to parse Anthropic response: "},
      {"openai", "m", "/v1/chat/completions", "<html>busy</html>",
       "Failed to parse OpenAI response: "},
      {"openai", "m", "/v1/chat/completions", "\"\xFF", "Failed to parse OpenAI response: "},
      {"google", "gemini-3-flash-preview", gemini, R"({"candidates":[)",
       "Failed to parse Google response: "},
      {"anthropic", "m", "/v1/messages", fixture("anthropic/message_200_tool_use_only.json"),
       "No text response from Anthropic"},
      {"openai", "m", "/v1/chat/completions", "[]", "No text response from OpenAI"},
      {"openai", "m", "/v1/chat/completions", deep,
       "Failed to parse OpenAI response: nesting deeper than 64 levels"},
      {"google", "gemini-3-flash-preview", gemini,
       fixture("gemini/generate_content_200_prompt_feedback_only.json"),
       "No text response from Google AI"},
      {"google", "gemini-3-flash-preview", gemini,
       fixture("gemini/generate_content_200_finish_reason_max_tokens.CONSTRUCTED.json"),
       "Gemini response was truncated (hit max token limit). Try a shorter input or a different "
       "model."},
  };
  for (const auto& c : cases) {
    server.reply("POST", c.path, 200, c.body);
    auto answer = generate(c.provider, c.model);
    ASSERT_FALSE(answer) << c.provider << ": " << c.body.substr(0, 40);
    EXPECT_TRUE(answer.error().starts_with(c.expected_prefix)) << answer.error();
    // The message reaches the page as text, even when the answer was not.
    EXPECT_TRUE(is_valid_utf8(answer.error())) << answer.error();
    if (c.expected_prefix.starts_with("No ") || c.expected_prefix.starts_with("Gemini")) {
      EXPECT_EQ(answer.error(), c.expected_prefix);
    }
  }
}

TEST_F(AiBridgeTest, DeeplyNestedAnswersGiveTheParseMessage) {
  for (auto provider : {"anthropic", "openai", "google"}) store_key(provider, "k");
  std::string objects;
  for (int i = 0; i < 40'000; ++i) objects += "{\"a\":";
  const struct {
    const char* provider;
    const char* model;
    std::string path;
    const char* label;
  } providers[] = {
      {"anthropic", "m", "/v1/messages", "Anthropic"},
      {"openai", "m", "/v1/chat/completions", "OpenAI"},
      {"google", "gemini-3-flash-preview", "/v1beta/models/gemini-3-flash-preview:generateContent",
       "Google"},
  };
  for (const auto& p : providers) {
    const std::string message =
        std::string("Failed to parse ") + p.label + " response: nesting deeper than 64 levels";
    for (const std::string& body : {std::string(200'000, '['), objects}) {
      SCOPED_TRACE(std::string(p.provider) + " " + body.substr(0, 10));
      server.reply("POST", p.path, 200, body);
      EXPECT_EQ(generate(p.provider, p.model).error(), message);
      // A key probe reads the same answer the same way.
      EXPECT_EQ(test_api_key(http, p.provider, "typed-key").error(), message);
    }
    // At the limit (62 lists, the object, its empty lists) is an answer like any other.
    server.reply("POST", p.path, 200,
                 std::string(62, '[') + R"({"content": [], "choices": []})" + std::string(62, ']'));
    EXPECT_TRUE(test_api_key(http, p.provider, "typed-key")) << p.provider;
  }
}

TEST_F(AiBridgeTest, HugeAnswersAreHandled) {
  store_key("anthropic", "k");
  // 100 MB: more than any answer of a model, refused before it fills memory.
  server.reply("POST", "/v1/messages", 200, std::string(100u << 20, 'x'));
  auto answer = generate("anthropic", "m");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Anthropic request failed: the answer is larger than 32 MB");

  // A long error page is quoted by its start only, and the status still leads.
  const std::string page = "<html>" + std::string(10000, 'e') + "</html>";
  server.reply("POST", "/v1/messages", 502, page);
  answer = generate("anthropic", "m");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Anthropic error (502 Bad Gateway): " + page.substr(0, 4000) +
                                "\xE2\x80\xA6 [6013 more bytes]");
  // Even when the error page passes the cap of the whole answer.
  server.reply("POST", "/v1/messages", 503, std::string(40u << 20, 'p'));
  answer = generate("anthropic", "m");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Anthropic error (503 Service Unavailable): ppp"))
      << answer.error().substr(0, 80);
  EXPECT_LT(answer.error().size(), 4100u);

  // A long answer arrives whole.
  std::string text(8u << 20, 'a');
  text.back() = 'z';
  server.reply("POST", "/v1/messages", 200,
               Json{{"content", Json::array({{{"type", "text"}, {"text", text}}})}}.dump());
  answer = generate("anthropic", "m");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->size(), text.size());
  EXPECT_TRUE(*answer == text);
}

TEST_F(AiBridgeTest, TransportFailuresNameTheProvider) {
  store_key("anthropic", "k");
  store_key("google", "k");
  testing::route_to_closed_port(http, server.ca_file());
  auto answer = generate("anthropic", "m");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Anthropic request failed: ")) << answer.error();
  EXPECT_GT(answer.error().size(), std::string("Anthropic request failed: ").size());
  answer = generate("google", "gemini-3-flash-preview");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Google request failed: ")) << answer.error();
}

TEST_F(AiBridgeTest, SilentServerIsGivenUpAfterTheStallLimit) {
  store_key("openai", "k");
  server.on("POST", "/v1/chat/completions",
            [this](const httplib::Request&, httplib::Response&) { server.hang(); });
  auto answer = generate("openai", "gpt-5.4", ProviderLimits{std::chrono::seconds(1)});
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("OpenAI request failed: ")) << answer.error();
}

TEST_F(AiBridgeTest, RefusalsSendNothing) {
  struct Case {
    std::string provider, model, expected;
  };
  store_key("google", "g");
  store_key("openai", "line\nbreak");
  const std::vector<Case> before_keys = {
      {"assemblyai", "m", "No API key set for assemblyai. Add it in Settings."},
      {"anthropic", "m", "No API key set for anthropic. Add it in Settings."},
      {"Google", "gemini-3-flash-preview", "Unknown provider: Google"},
      {"google", "gemini-2.5-pro", "Unsupported Google model: gemini-2.5-pro"},
      {"google", "../x", "Unsupported Google model: ../x"},
      {"google", "a/b", "Unsupported Google model: a/b"},
      {"google", "gemini-3-flash-preview?x=1",
       "Unsupported Google model: gemini-3-flash-preview?x=1"},
      {"openai", "gpt-5.4",
       "OpenAI request failed: the value of header Authorization contains a control character"},
  };
  for (const auto& c : before_keys) {
    auto answer = generate(c.provider, c.model);
    ASSERT_FALSE(answer) << c.provider << " " << c.model;
    EXPECT_EQ(answer.error(), c.expected);
  }
  store_key("assemblyai", "aai");
  store_key("anthropic", " \t\n");
  auto answer = generate("assemblyai", "m");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Unsupported AI provider: assemblyai");
  answer = generate("anthropic", "m");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No API key set for anthropic. Add it in Settings.");

  memory.fail_reads("Failed to read key: the key store is locked");
  answer = generate("google", "gemini-3-flash-preview");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Failed to read key: the key store is locked");

  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AiBridgeTest, StoredKeyIsSentAsStored) {
  store_key("anthropic", "sk a\tb");
  server.reply("POST", "/v1/messages", 200, fixture("anthropic/message_200_text_end_turn.json"));
  ASSERT_TRUE(generate("anthropic", "m"));
  EXPECT_EQ(only_request().header("x-api-key"), "sk a\tb");
}

struct ProbeCase {
  std::string provider, path, model_or_empty, key_header, key_value;
  Json body;
};

TEST_F(AiBridgeTest, KeyProbesSendTheMinimalRequest) {
  const std::vector<ProbeCase> cases = {
      {"google", "/v1beta/models/gemini-3-flash-preview:generateContent", "", "x-goog-api-key",
       "typed-key", Json::parse(R"({"systemInstruction":{"parts":[{"text":""}]},
           "contents":[{"parts":[{"text":"hi"}]}],"generationConfig":{"maxOutputTokens":1}})")},
      {"openai", "/v1/chat/completions", "", "Authorization", "Bearer typed-key",
       Json::parse(R"({"model":"gpt-5.4","messages":[{"role":"system","content":""},
           {"role":"user","content":"hi"}],"max_completion_tokens":10})")},
      {"anthropic", "/v1/messages", "", "x-api-key", "typed-key",
       Json::parse(R"({"model":"claude-haiku-4-5-20251001","max_tokens":1,"system":"",
           "messages":[{"role":"user","content":"hi"}]})")},
  };
  for (const auto& c : cases) {
    server.clear_requests();
    // Any valid JSON proves the key; the text is not looked at.
    server.reply("POST", c.path, 200, "{}");
    auto probed = test_api_key(http, c.provider, "typed-key");
    ASSERT_TRUE(probed) << c.provider << ": " << probed.error();
    auto r = only_request();
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.header(c.key_header), c.key_value);
    EXPECT_EQ(Json::parse(r.body), c.body);

    server.reply("POST", c.path, 200, "not json");
    probed = test_api_key(http, c.provider, "typed-key");
    ASSERT_FALSE(probed);
    EXPECT_TRUE(probed.error().starts_with("Failed to parse ")) << probed.error();
  }
  server.reply("POST", "/v1/messages", 401, R"({"error":"x"})");
  auto probed = test_api_key(http, "anthropic", "bad");
  ASSERT_FALSE(probed);
  EXPECT_EQ(probed.error(), R"(Anthropic error (401 Unauthorized): {"error":"x"})");
  EXPECT_TRUE(memory.sets() == 0 && memory.gets() == 0);
}

TEST_F(AiBridgeTest, KeyProbeRefusalsSendNothing) {
  for (const char* provider : {"other", "google", "assemblyai"}) {
    auto probed = test_api_key(http, provider, " \n");
    ASSERT_FALSE(probed);
    EXPECT_EQ(probed.error(), "No API key provided");
  }
  auto probed = test_api_key(http, "other", "key");
  ASSERT_FALSE(probed);
  EXPECT_EQ(probed.error(), "Unsupported provider: other");
  probed = test_api_key(http, "Google", "key");
  ASSERT_FALSE(probed);
  EXPECT_EQ(probed.error(), "Unsupported provider: Google");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tessaro
