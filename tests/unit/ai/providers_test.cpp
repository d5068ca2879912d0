// The exact requests each provider is sent, and how answers are read, with recorded replies.
#include "ai/providers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

// Reads a recorded reply from below TESSARO_FIXTURES. EXPECT_TRUE names a file that cannot be
// opened but does not stop the function, so parsing then runs on empty text.
Json fixture(const std::string& name) {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/providers/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Flattens the headers to name and value pairs in the order they are sent, so one comparison
// checks spelling, order and that no extra header is present.
std::vector<std::pair<std::string, std::string>> header_list(const HttpRequest& req) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& h : req.headers) out.emplace_back(h.name, h.value);
  return out;
}

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(BuildRequest, Anthropic) {
  // The braces hold model, system prompt, user text and token limit. The empty system prompt is
  // still sent, as an empty "system" member.
  auto req = build_anthropic_request("k-1", {"claude-x", "", "hi", 1});
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.url, "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(header_list(req), (Headers{{"content-type", "application/json"},
                                       {"x-api-key", "k-1"},
                                       {"anthropic-version", "2023-06-01"}}));
  // Both sides are parsed before comparing, so spacing and the choice of escapes in the body do
  // not matter.
  EXPECT_EQ(Json::parse(*req.body), Json::parse(R"({"model":"claude-x","max_tokens":1,"system":"",
      "messages":[{"role":"user","content":"hi"}]})"));
}

TEST(BuildRequest, OpenAi) {
  // 4294967295 is the largest 32-bit unsigned value; it must reach the body as that number and not
  // wrap to -1. The quotes and newline in the user text check JSON escaping.
  auto req = build_openai_request("k-2", {"gpt-5.4", "Be brief.", "Say \"hi\"\n", 4294967295u});
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.url, "https://api.openai.com/v1/chat/completions");
  EXPECT_EQ(header_list(req),
            (Headers{{"content-type", "application/json"}, {"Authorization", "Bearer k-2"}}));
  // The system prompt travels as the first message here, not as a member of its own as for
  // Anthropic.
  EXPECT_EQ(Json::parse(*req.body), Json::parse(R"({"model":"gpt-5.4",
      "messages":[{"role":"system","content":"Be brief."},{"role":"user","content":"Say \"hi\"\n"}],
      "max_completion_tokens":4294967295})"));
}

TEST(BuildRequest, Google) {
  // Unlike the other two builders this one can fail, because the model name becomes part of the
  // URL and is checked first.
  auto req = build_google_request("k-3", {"gemini-3.1-pro-preview", "sys", "user", 8192});
  ASSERT_TRUE(req) << req.error();
  EXPECT_EQ(req->method, "POST");
  EXPECT_EQ(req->url,
            "https://generativelanguage.googleapis.com/v1beta/models/"
            "gemini-3.1-pro-preview:generateContent");
  // The key goes into a header; the exact URL above shows that it is not added as a query.
  EXPECT_EQ(header_list(*req),
            (Headers{{"content-type", "application/json"}, {"x-goog-api-key", "k-3"}}));
  EXPECT_EQ(Json::parse(*req->body), Json::parse(R"({
      "systemInstruction":{"parts":[{"text":"sys"}]},
      "contents":[{"parts":[{"text":"user"}]}],
      "generationConfig":{"maxOutputTokens":8192}})"));
}

TEST(BuildRequest, GoogleModelsOutsideTheAllowListAreRefused) {
  // Only the model name is judged: empty prompts do not make the request fail.
  EXPECT_TRUE(build_google_request("k", {"gemini-3-flash-preview", "", "", 1}));
  // The name must equal a listed one exactly. Several entries start with an accepted name and add
  // text such as "?x=1", "#" or ":streamGenerateContent", which would change the address if only
  // the start were compared.
  for (const char* model :
       {"gemini-2.5-pro", "../x", "a/b", "gemini-3-flash-preview?x=1", "gemini-3-flash-preview ",
        "Gemini-3-flash-preview", "gemini-3-flash-preview:streamGenerateContent", "",
        "gemini-3-flash-preview#", "gemini-3-flash-preview%2F.."}) {
    auto req = build_google_request("k", {model, "", "", 1});
    ASSERT_FALSE(req) << model;
    EXPECT_EQ(req.error(), "Unsupported Google model: " + std::string(model));
  }
}

// One row of a table: exactly one of the two expectations is set and the other is nullptr.
struct ExtractCase {
  const char* file;
  const char* expected_start;  // answer text starts with this, or
  const char* expected_error;  // the failure text
};

// Takes the extractor as a function pointer so the three providers share it. A failed ASSERT
// returns only from this helper, so the caller's loop goes on to the remaining files.
void check(const ExtractCase& c, Result<std::string> (*extract)(const Json&)) {
  auto text = extract(fixture(c.file));
  // expected_error chooses the branch, so a row that expects text must leave it nullptr.
  if (c.expected_error != nullptr) {
    ASSERT_FALSE(text) << c.file << " gave " << *text;
    EXPECT_EQ(text.error(), c.expected_error) << c.file;
  } else {
    ASSERT_TRUE(text) << c.file << ": " << text.error();
    EXPECT_TRUE(text->starts_with(c.expected_start)) << c.file << " gave " << *text;
  }
}

TEST(ExtractAnswer, AnthropicTakesTheFirstTextBlock) {
  const char* none = "No text response from Anthropic";
  // The degree sign literals are split because a hex escape takes in every hex digit after it:
  // "\xB0C" would be read as one escape, and likewise with the F. Error replies have no text block
  // and give the same message as answers without text.
  for (const auto& c : std::vector<ExtractCase>{
           {"anthropic/message_200_text_end_turn.json",
            "The weather in SF is currently **20\xC2\xB0"
            "C** (68\xC2\xB0"
            "F) and **Sunny**!",
            nullptr},
           {"anthropic/message_200_server_tool_use_web_search_then_text.json",
            "Today in San Francisco, there are showers", nullptr},
           {"anthropic/message_200_thinking_then_text.CONSTRUCTED.json", "Based on my analysis...",
            nullptr},
           {"anthropic/message_200_thinking_redacted_thinking_then_text.CONSTRUCTED.json",
            "Based on my analysis...", nullptr},
           {"anthropic/message_200_text_then_tool_use.json",
            "# The Wonderful World of Companion Animals", nullptr},
           {"anthropic/message_200_tool_use_only.json", nullptr, none},
           {"anthropic/error_401_authentication_error.CONSTRUCTED.json", nullptr, none},
       }) {
    check(c, &extract_anthropic_text);
  }
  // The table compares only the start of an answer; this checks that nothing is cut off or added
  // after it.
  auto exact = extract_anthropic_text(fixture("anthropic/message_200_text_end_turn.json"));
  EXPECT_EQ(*exact,
            "The weather in SF is currently **20\xC2\xB0"
            "C** (68\xC2\xB0"
            "F) and **Sunny**!");
  // The first text block decides, even when its text is not a string.
  EXPECT_FALSE(extract_anthropic_text(
      Json::parse(R"({"content":[{"type":"text","text":null},{"type":"text","text":"later"}]})")));
  // Valid JSON of the wrong shape must end in the ordinary error: a root that is no object,
  // content that is no array, blocks that are no objects, and a type in other case.
  for (const char* odd : {R"([])", R"("text")", R"({"content":{"type":"text","text":"x"}})",
                          R"({"content":[1,"text",{"type":"TEXT","text":"x"}]})", "null"}) {
    auto text = extract_anthropic_text(Json::parse(odd));
    ASSERT_FALSE(text) << odd;
    EXPECT_EQ(text.error(), none);
  }
}

TEST(ExtractAnswer, OpenAiTakesTheFirstChoice) {
  const char* none = "No text response from OpenAI";
  // The answer in the finish_length file is returned as it stands, whereas the Google extractor
  // refuses an answer that hit its token limit.
  for (const auto& c : std::vector<ExtractCase>{
           {"openai/chat_completion_200_default.json", "Hello! How can I assist you today?",
            nullptr},
           {"openai/chat_completion_200_finish_length.CONSTRUCTED.json", "Hello! How can I",
            nullptr},
           {"openai/chat_completion_200_tool_calls.json", nullptr, none},
           {"openai/error_401_invalid_api_key.CONSTRUCTED.json", nullptr, none},
       }) {
    check(c, &extract_openai_text);
  }
  // An object with the member "0" must not pass for an array, and a message that is plain text
  // must not be searched for content.
  for (const char* odd : {R"({"choices":[]})", R"({"choices":[{"message":"x"}]})",
                          R"({"choices":{"0":{"message":{"content":"x"}}}})", "[1,2]"}) {
    auto text = extract_openai_text(Json::parse(odd));
    ASSERT_FALSE(text) << odd;
    EXPECT_EQ(text.error(), none);
  }
  // Empty content is still a string and so a successful, empty answer; for Google an empty text
  // part is an error.
  EXPECT_EQ(extract_openai_text(Json::parse(R"({"choices":[{"message":{"content":""}}]})")), "");
}

TEST(ExtractAnswer, GoogleJoinsTextPartsAndRefusesTruncatedAnswers) {
  const char* none = "No text response from Google AI";
  const char* truncated =
      "Gemini response was truncated (hit max token limit). Try a shorter input or a different "
      "model.";
  // Other finish reasons, even unknown ones, still let the text through. The max_tokens_no_parts
  // row expects the truncation message, so that check has to come before the one for missing text.
  // Text in a thought part is kept as part of the answer.
  for (const auto& c : std::vector<ExtractCase>{
           {"gemini/generate_content_200_basic_reply_short.json",
            "Google's headquarters, also known as the Googleplex", nullptr},
           {"gemini/generate_content_200_basic_reply_long.json",
            "Making professional-quality coffee at home", nullptr},
           {"gemini/generate_content_200_citations.json", "Okay, let's break down quantum",
            nullptr},
           {"gemini/generate_content_200_finish_reason_safety.json",
            "Safety error incoming in 5, 4, 3, 2...", nullptr},
           {"gemini/generate_content_200_unknown_finish_reason_enum.json", "Some text", nullptr},
           {"gemini/generate_content_200_thought_part_then_text.json",
            "**Thinking About Google's Headquarters**", nullptr},
           {"gemini/generate_content_200_finish_reason_max_tokens.CONSTRUCTED.json", nullptr,
            truncated},
           {"gemini/generate_content_200_finish_reason_max_tokens_no_parts.CONSTRUCTED.json",
            nullptr, truncated},
           {"gemini/generate_content_200_empty_text_part.json", nullptr, none},
           {"gemini/generate_content_200_finish_reason_other_no_content.json", nullptr, none},
           {"gemini/generate_content_200_prompt_feedback_only.json", nullptr, none},
           {"gemini/error_400_api_key_invalid.json", nullptr, none},
       }) {
    check(c, &extract_google_text);
  }
  // Parts without a string text are skipped and do not end the join: the function call and the
  // number 7 drop out, "Hello, " and "world" are joined with nothing between them, and the second
  // candidate is ignored.
  auto joined = extract_google_text(Json::parse(R"({"candidates":[{"content":{"parts":[
      {"text":"Hello, "},{"functionCall":{"name":"f"}},{"text":7},{"text":"world"}]}},
      {"content":{"parts":[{"text":"second candidate"}]}}]})"));
  EXPECT_EQ(joined, "Hello, world");
  // Only the first candidate's finish reason counts, and only as that exact text.
  EXPECT_EQ(extract_google_text(Json::parse(R"({"candidates":[
      {"finishReason":"max_tokens","content":{"parts":[{"text":"a"}]}},
      {"finishReason":"MAX_TOKENS"}]})")),
            "a");
  // Each level is given the wrong type in turn: candidates, the candidate itself, parts and the
  // root.
  for (const char* odd : {R"({"candidates":{}})", R"({"candidates":[[]]})",
                          R"({"candidates":[{"content":{"parts":"text"}}]})", R"("x")"}) {
    auto text = extract_google_text(Json::parse(odd));
    ASSERT_FALSE(text) << odd;
    EXPECT_EQ(text.error(), none);
  }
}

}  // namespace
}  // namespace tessaro
