/*
 * Checks the steps of a speech transcription exchange on requests that are built but not sent and
 * on answers made from fixtures or short bodies. An upload answer yields a URL, which is validated
 * before it goes into the start request; the start answer yields a transcript id, which goes into
 * the address of the poll request. Failures are compared by their messages, so a change of wording
 * shows up here.
 */
#include "speech/assemblyai_api.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/speech/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

HttpResponse answer(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Returns the first header whose name matches exactly, case included. The marker for a missing one
// keeps it apart from a header with an empty value.
std::string header(const HttpRequest& req, const std::string& name) {
  for (const auto& h : req.headers) {
    if (h.name == name) return h.value;
  }
  return "<absent>";
}

TEST(UploadUrlCheck, AcceptsHttpsOnTheUploadHostOnly) {
  // The host is compared after parsing, so upper case and %2E for a dot still match; the port,
  // path, query and fragment are left open, as 8443 and ?q=1#f show.
  for (const char* ok_url :
       {"https://cdn.assemblyai.com/upload/f756988d-47e2-4ca3-96ce-04bb168f8f2a",
        "https://CDN.AssemblyAI.com/upload/x", "https://cdn.assemblyai.com:8443/any?q=1#f",
        "HTTPS://cdn.assemblyai.com", "https://cdn%2Eassemblyai.com/x"}) {
    EXPECT_TRUE(validate_assemblyai_upload_url(ok_url)) << ok_url;
  }
  const std::string host_message = "Upload URL host must be cdn.assemblyai.com";
  struct Case {
    const char* url;
    std::string message;
  } cases[] = {
      {"not a url", "Invalid upload URL"},
      {"", "Invalid upload URL"},
      {"https://", "Invalid upload URL"},
      {"http://cdn.assemblyai.com/upload/x", "Upload URL must use https"},
      {"ftp://cdn.assemblyai.com/upload/x", "Upload URL must use https"},
      {"file:///etc/passwd", "Upload URL must use https"},
      {"https://evilcdn.assemblyai.com/upload/x", host_message},
      {"https://cdn.assemblyai.com.evil.example/upload/x", host_message},
      {"https://x.cdn.assemblyai.com/upload/x", host_message},
      {"https://cdn.assemblyai.com./upload/x", host_message},
      {"https://api.assemblyai.com/upload/x", host_message},
      {"https://127.0.0.1/upload/x", host_message},
      // The WHATWG parser sees the host after the "@": the user part is not the host.
      {"https://cdn.assemblyai.com@evil.example/upload/x", host_message},
      {"https://evil.example\\@cdn.assemblyai.com/", host_message},
  };
  for (const auto& c : cases) {
    auto result = validate_assemblyai_upload_url(c.url);
    ASSERT_FALSE(result) << c.url;
    EXPECT_EQ(result.error(), c.message) << c.url;
  }
}

TEST(UploadUrlCheck, TheServicesUploadUrlsAreSentExactlyAsReceived) {
  // The start request carries the serialized form of the checked URL; for the URLs the service
  // hands out that is the very text it gave us.
  auto json = Json::parse(fixture("upload_200.json"));
  const std::string given = json.at("upload_url").get<std::string>();
  auto url = validate_assemblyai_upload_url(given);
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(serialize(*url), given);
  EXPECT_EQ(start_body(*url).at("audio_url"), given);
}

TEST(TranscriptIdCheck, OnlyLettersDigitsAndHyphens) {
  for (const char* id : {"ce522f10-d204-42e8-a838-6b95098145cc", "ABCxyz019", "-", "a"}) {
    EXPECT_TRUE(validate_assemblyai_transcript_id(id)) << id;
  }
  // The id becomes part of the poll address, where a slash, ?, # or %2F could change which
  // resource is asked for. TRANSCRIPT_ID fails only because of its underscore.
  for (const char* id : {"", "abc_def", "../x", "a/b", "a.b", "a b", "a?b", "a#b", "a%2Fb",
                         "caf\xc3\xa9", "a\nb", "TRANSCRIPT_ID"}) {
    auto result = validate_assemblyai_transcript_id(id);
    ASSERT_FALSE(result) << id;
    EXPECT_EQ(result.error(), "Invalid transcript id");
  }
}

TEST(SpeechRequests, AreBuiltExactly) {
  auto url = validate_assemblyai_upload_url("https://CDN.assemblyai.com/upload/abc");
  ASSERT_TRUE(url);
  const HttpRequest start = build_start_request("key-123", *url);
  EXPECT_EQ(start.method, "POST");
  EXPECT_EQ(start.url, "https://api.assemblyai.com/v2/transcript");
  EXPECT_EQ(header(start, "authorization"), "key-123");
  EXPECT_EQ(header(start, "content-type"), "application/json");
  ASSERT_TRUE(start.body);
  // Comparing parsed JSON ignores spacing and key order, but the order of speech_models still
  // counts. The audio_url is in lower case because the body carries the parsed URL, not the text
  // passed in.
  EXPECT_EQ(Json::parse(*start.body), Json::parse(R"({
      "audio_url": "https://cdn.assemblyai.com/upload/abc",
      "language_detection": true,
      "speaker_labels": true,
      "speech_models": ["universal-3-pro", "universal-2"]})"));
  EXPECT_FALSE(start.total_timeout);

  const HttpRequest poll = build_poll_request("key-123", "ab-12");
  EXPECT_EQ(poll.method, "GET");
  EXPECT_EQ(poll.url, "https://api.assemblyai.com/v2/transcript/ab-12");
  EXPECT_EQ(header(poll, "authorization"), "key-123");
  EXPECT_FALSE(poll.body);
  EXPECT_FALSE(poll.body_reader);

  // The audio is to be pulled through the reader, so body stays unset and body_reader is set.
  const HttpRequest upload =
      build_upload_request("key-123", [](std::span<char>) -> Result<std::size_t> { return 0; });
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.url, "https://api.assemblyai.com/v2/upload");
  EXPECT_EQ(header(upload, "authorization"), "key-123");
  EXPECT_EQ(header(upload, "content-type"), "application/octet-stream");
  EXPECT_FALSE(upload.body);
  EXPECT_TRUE(upload.body_reader);
  EXPECT_FALSE(upload.total_timeout);
}

TEST(SpeechAnswers, UploadAnswer) {
  auto url = read_upload_answer(answer(200, fixture("upload_200.json")));
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "https://cdn.assemblyai.com/upload/f756988d-47e2-4ca3-96ce-04bb168f8f2a");

  // A 302 already counts as a failure, and the answer's body is quoted after the status, with an
  // invalid byte replaced by U+FFFD. With 200, a missing, null or wrongly typed upload_url gets
  // one message, as does an array in place of the object.
  struct Case {
    int status;
    std::string body;
    std::string message;
  } cases[] = {
      {401, fixture("error_401_Unauthorized.openapi-example.json"),
       "Upload failed (401 Unauthorized): " +
           fixture("error_401_Unauthorized.openapi-example.json")},
      {503, "", "Upload failed (503 Service Unavailable): "},
      {302, "moved", "Upload failed (302 Found): moved"},
      {500, "bad \xff byte", "Upload failed (500 Internal Server Error): bad \xef\xbf\xbd byte"},
      {200, "{}", "No upload_url in response"},
      {200, R"({"upload_url": 7})", "No upload_url in response"},
      {200, R"({"upload_url": null})", "No upload_url in response"},
      {200, R"(["https://cdn.assemblyai.com/upload/x"])", "No upload_url in response"},
  };
  for (const auto& c : cases) {
    auto result = read_upload_answer(answer(c.status, c.body));
    ASSERT_FALSE(result) << c.body;
    EXPECT_EQ(result.error(), c.message);
  }
  for (const char* body : {"", "<html>busy</html>", "{\"upload_url\": \"x\""}) {
    auto result = read_upload_answer(answer(200, body));
    ASSERT_FALSE(result);
    // Text that is not JSON gets a different message from JSON without the field; only its start
    // is compared, so the detail after it may vary.
    EXPECT_TRUE(result.error().starts_with("Failed to parse upload response: ")) << result.error();
  }
}

TEST(SpeechAnswers, StartAndPollAnswers) {
  auto parsed = read_service_answer(answer(200, fixture("transcript_queued.json")));
  ASSERT_TRUE(parsed) << parsed.error();
  auto id = read_transcript_id(*parsed);
  ASSERT_TRUE(id);
  // This id holds an underscore, which validate_assemblyai_transcript_id refuses: reading an id
  // does not check its characters, so that check is a separate step.
  EXPECT_EQ(*id, "TRANSCRIPT_ID");

  for (const char* body : {"{}", R"({"id": 123})", R"({"id": null})", R"(["id"])", "\"id\""}) {
    auto missing = read_transcript_id(Json::parse(body));
    ASSERT_FALSE(missing) << body;
    EXPECT_EQ(missing.error(), "No transcript id in response");
  }

  auto refused =
      read_service_answer(answer(404, fixture("error_404_NotFound.openapi-example.json")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "AssemblyAI error (404 Not Found): " +
                                 fixture("error_404_NotFound.openapi-example.json"));
  auto garbled = read_service_answer(answer(200, "upstream timeout"));
  ASSERT_FALSE(garbled);
  EXPECT_TRUE(garbled.error().starts_with("Failed to parse AssemblyAI response: "));
}

}  // namespace
}  // namespace tessaro
