/*
 * Checks how a transcription job is started and then polled, using a loopback HTTPS server that
 * plays the service. Starting sends a checked upload URL and yields a job id; polling sends that
 * id and yields a reduced copy of the answer. A test first sets the reply for a method and path,
 * then makes the call, then compares the returned value or error text and often the recorded
 * request. The server is shared by the whole suite, so the fixture clears its record before each
 * test, and tests that count requests for each case clear it again.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "speech/transcription.hpp"
#include "speech_fixture.hpp"

namespace tessaro::testing {
namespace {

// The same id stands in the fixture transcript_queued_with_unknown_fields.json, so the two have to
// be changed together.
const std::string kJobId = "ce522f10-d204-42e8-a838-6b95098145cc";
const std::string kUploadUrl =
    "https://cdn.assemblyai.com/upload/f756988d-47e2-4ca3-96ce-04bb168f8f2a";

class TranscriptionTest : public SpeechTest {};

TEST_F(TranscriptionTest, StartAsksForASpeakerLabelledTranscript) {
  server().reply("POST", "/v2/transcript", 200,
                 speech_fixture("transcript_queued_with_unknown_fields.json"));
  // The host is put in lower case, the default port 443 is dropped and a space becomes %20. The
  // second and third cases would fail if the given text were passed on unchanged.
  struct Case {
    std::string given;
    std::string sent;
  } cases[] = {
      {kUploadUrl, kUploadUrl},
      // What goes out is the checked URL in its standard form.
      {"https://CDN.AssemblyAI.com/upload/abc", "https://cdn.assemblyai.com/upload/abc"},
      {"https://cdn.assemblyai.com:443/upload/a b", "https://cdn.assemblyai.com/upload/a%20b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // Empties the record so that one request can be expected for each case. The reply set above
    // stays in force.
    server().clear_requests();
    auto id = assemblyai_start_transcription(keys_, http_, c.given);
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(*id, kJobId);

    auto seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v2/transcript");
    EXPECT_EQ(seen[0].header("authorization"), kSpeechKey);
    EXPECT_EQ(seen[0].header("content-type"), "application/json");
    // Compared as an unordered object: exactly these members and values.
    EXPECT_EQ(nlohmann::json::parse(seen[0].body), nlohmann::json::parse(R"({
        "audio_url": ")" + c.sent + R"(",
        "language_detection": true,
        "speaker_labels": true,
        "speech_models": ["universal-3-pro", "universal-2"]})"));
  }
}

TEST_F(TranscriptionTest, StartFailures) {
  const std::string unauthorized = speech_fixture("error_401_Unauthorized.openapi-example.json");
  const std::string internal = speech_fixture("error_500_InternalServerError.openapi-example.json");
  // With status 200 or 201 the body decides: text that is not JSON is a parse failure, while valid
  // JSON without a string id at the top, such as a number or an array, has no usable id. An error
  // status is reported with its body as it came, even when that is empty.
  struct Case {
    int status;
    std::string body;
    std::string message;
    bool prefix;
  } cases[] = {
      {401, unauthorized, "AssemblyAI error (401 Unauthorized): " + unauthorized, false},
      {500, internal, "AssemblyAI error (500 Internal Server Error): " + internal, false},
      {429, "", "AssemblyAI error (429 Too Many Requests): ", false},
      {200, "queued", "Failed to parse AssemblyAI response: ", true},
      {200, R"({"status": "queued"})", "No transcript id in response", false},
      {200, R"({"id": 12345})", "No transcript id in response", false},
      {201, R"([{"id": "abc"}])", "No transcript id in response", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server().reply("POST", "/v2/transcript", c.status, c.body);
    auto id = assemblyai_start_transcription(keys_, http_, kUploadUrl);
    ASSERT_FALSE(id);
    // What follows the fixed beginning is the parser's own description, so only the beginning is
    // compared.
    if (c.prefix) {
      EXPECT_TRUE(id.error().starts_with(c.message)) << id.error();
    } else {
      EXPECT_EQ(id.error(), c.message);
    }
  }
}

TEST_F(TranscriptionTest, ArgumentsAreCheckedBeforeTheKeyAndTheNetwork) {
  // The last address merely begins with the service's host name; its real host is a different one,
  // so a comparison of beginnings would let it through.
  for (const char* url : {"not a url", "http://cdn.assemblyai.com/upload/x",
                          "https://cdn.assemblyai.com.evil.example/upload/x"}) {
    EXPECT_FALSE(assemblyai_start_transcription(keys_, http_, url)) << url;
  }
  EXPECT_EQ(assemblyai_start_transcription(keys_, http_, "http://cdn.assemblyai.com/x").error(),
            "Upload URL must use https");
  // An id becomes part of the request path. A slash, dots or a question mark could point the
  // request at another resource, and an empty id would name none.
  for (const char* id : {"abc_def", "../x", "", "a/b", "id?x=1"}) {
    auto job = assemblyai_poll_transcription(keys_, http_, id);
    ASSERT_FALSE(job) << id;
    EXPECT_EQ(job.error(), "Invalid transcript id");
  }
  // The fixture has stored a key, so a lookup would have succeeded. A count of zero shows that the
  // arguments were refused before the key was read.
  EXPECT_EQ(memory_.gets(), 0);
  EXPECT_TRUE(requests().empty());

  MemorySecretStore empty;
  KeyStore no_keys(empty);
  const std::string missing = "No AssemblyAI API key set. Add it in Settings.";
  EXPECT_EQ(assemblyai_start_transcription(no_keys, http_, kUploadUrl).error(), missing);
  EXPECT_EQ(assemblyai_poll_transcription(no_keys, http_, kJobId).error(), missing);
  // The store accepts this key; it is refused when the header is built. Sent as it is, the line
  // break would end the authorization header and begin a second one.
  ASSERT_TRUE(keys_.set(*provider_account("assemblyai"), "key\nx-injected: 1"));
  EXPECT_EQ(assemblyai_poll_transcription(keys_, http_, kJobId).error(),
            "AssemblyAI request failed: the value of header authorization contains a control "
            "character");
  EXPECT_TRUE(requests().empty());
}

TEST_F(TranscriptionTest, PollHandsOverTheMembersThePageReads) {
  const std::string download_error =
      "Download error, unable to download https://foo.bar. Please make sure the file exists and "
      "is accessible from the internet.";
  // The kept members are compared whole, so an unknown field that slipped through would fail the
  // case just as a missing one would.
  const struct {
    const char* file;
    nlohmann::json kept;
  } cases[] = {
      {"transcript_queued.json", {{"id", "TRANSCRIPT_ID"}, {"status", "queued"}}},
      {"transcript_queued_with_unknown_fields.json", {{"id", kJobId}, {"status", "queued"}}},
      // A failed job is a successful poll; the page reports the failure.
      {"transcript_error_download.CONSTRUCTED.json",
       {{"id", "TRANSCRIPT_ID"}, {"status", "error"}, {"error", download_error}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    server().clear_requests();
    server().reply("GET", "/v2/transcript/" + kJobId, 200, speech_fixture(c.file));
    auto job = assemblyai_poll_transcription(keys_, http_, kJobId);
    ASSERT_TRUE(job) << job.error();
    // Written out and parsed again so that both sides are the same JSON type, in which the order
    // of members does not count.
    EXPECT_EQ(nlohmann::json::parse(job->dump()), c.kept);

    auto seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/v2/transcript/" + kJobId);
    EXPECT_EQ(seen[0].query, "");
    EXPECT_EQ(seen[0].header("authorization"), kSpeechKey);
    EXPECT_EQ(seen[0].body, "");
  }

  // A completed job: its words and text whole, the service's fifty other members left behind.
  const std::string completed = speech_fixture("transcript_completed.json");
  server().reply("GET", "/v2/transcript/" + kJobId, 200, completed);
  auto job = assemblyai_poll_transcription(keys_, http_, kJobId);
  ASSERT_TRUE(job) << job.error();
  std::vector<std::string> members;
  for (const auto& [name, value] : job->items()) members.push_back(name);
  // Here the order counts too. No utterances member appears, because this job was made without
  // speaker labels and absent members are not filled in.
  EXPECT_EQ(members, (std::vector<std::string>{"id", "status", "text", "words", "audio_duration"}));
  EXPECT_EQ(job->at("status"), "completed");
  EXPECT_EQ(job->at("audio_duration"), 281);
  EXPECT_EQ(job->at("text"), nlohmann::json::parse(completed).at("text"));
  ASSERT_EQ(job->at("words").size(), 856u);
  // The last word shows that the list is whole to its end and that a word carries exactly these
  // four members.
  EXPECT_EQ(nlohmann::json::parse(job->at("words").back().dump()),
            nlohmann::json::parse(
                R"({"text": "me.", "start": 280252, "end": 280340, "confidence": 0.88833})"));

  // With speaker labels: the utterances and their words, each with the members the page reads.
  server().reply("GET", "/v2/transcript/" + kJobId, 200,
                 speech_fixture("transcript_completed_speaker_labels.openapi-example.json"));
  auto labelled = assemblyai_poll_transcription(keys_, http_, kJobId);
  ASSERT_TRUE(labelled) << labelled.error();
  const Json& utterance = labelled->at("utterances").at(0);
  EXPECT_EQ(utterance.at("speaker"), "A");
  // An utterance loses its confidence while the words inside it keep theirs, so the reduction
  // differs from level to level.
  EXPECT_FALSE(utterance.contains("confidence"));
  EXPECT_EQ(nlohmann::json::parse(utterance.at("words").at(0).dump()),
            nlohmann::json::parse(
                R"({"text": "Smoke", "start": 250, "end": 650, "confidence": 0.97503})"));
}

TEST_F(TranscriptionTest, PollFailures) {
  const std::string not_found = speech_fixture("error_404_NotFound.openapi-example.json");
  // Every case uses an id of its own, so a reply set for one cannot answer another.
  server().reply("GET", "/v2/transcript/gone-1", 404, not_found);
  EXPECT_EQ(assemblyai_poll_transcription(keys_, http_, "gone-1").error(),
            "AssemblyAI error (404 Not Found): " + not_found);
  // A long error page is quoted by its start only.
  const std::string page(9000, 'x');
  server().reply("GET", "/v2/transcript/busy-1", 502, page);
  // 9000 bytes less the 4000 quoted leaves the 5000 named at the end.
  EXPECT_EQ(assemblyai_poll_transcription(keys_, http_, "busy-1").error(),
            "AssemblyAI error (502 Bad Gateway): " + std::string(4000, 'x') +
                "\xE2\x80\xA6 [5000 more bytes]");
  // An answer no transcript can need is refused before it fills memory.
  server().reply("GET", "/v2/transcript/huge-1", 200, std::string(65u << 20, ' ') + "{}");
  // 65u << 20 is 68157440 spaces, over the limit of 64 * 1048576 = 67108864. The body would be
  // valid JSON, an empty object after blanks, so its size is the only ground for refusing it.
  EXPECT_EQ(assemblyai_poll_transcription(keys_, http_, "huge-1").error(),
            "AssemblyAI request failed: the answer is larger than 64 MB");
  server().reply("GET", "/v2/transcript/bad-1", 200, "{\"status\": ");
  EXPECT_TRUE(assemblyai_poll_transcription(keys_, http_, "bad-1")
                  .error()
                  .starts_with("Failed to parse AssemblyAI response: "));

  // Kept for the end of the test, because from here on http_ no longer reaches the test server.
  route_to_closed_port(http_, server().ca_file());
  EXPECT_TRUE(assemblyai_poll_transcription(keys_, http_, kJobId)
                  .error()
                  .starts_with("AssemblyAI request failed: "));
  EXPECT_TRUE(assemblyai_start_transcription(keys_, http_, kUploadUrl)
                  .error()
                  .starts_with("AssemblyAI request failed: "));
}

TEST_F(TranscriptionTest, DeeplyNestedAnswersAreRefusedAndTheProcessLives) {
  std::string objects;
  // Each turn adds five characters and one level, so this body is also 200000 characters long, but
  // nested in objects instead of arrays.
  for (int i = 0; i < 40'000; ++i) objects += "{\"a\":";
  const std::string balanced = std::string(100'000, '[') + std::string(100'000, ']');
  // The first two bodies are never closed and the third is well formed. All three must give the
  // depth message, so the limit has to act while reading, before a missing bracket is noticed.
  for (const std::string& body : {std::string(200'000, '['), objects, balanced}) {
    SCOPED_TRACE(body.substr(0, 12));
    server().reply("GET", "/v2/transcript/" + kJobId, 200, body);
    server().reply("POST", "/v2/transcript", 200, body);
    // Twice, as the page polls: every answer is read anew.
    for (int poll = 0; poll < 2; ++poll) {
      auto job = assemblyai_poll_transcription(keys_, http_, kJobId);
      ASSERT_FALSE(job);
      EXPECT_EQ(job.error(), "Failed to parse AssemblyAI response: nesting deeper than 64 levels");
    }
    // Starting a job reads its answer under the same limit, though it needs only the id.
    EXPECT_EQ(assemblyai_start_transcription(keys_, http_, kUploadUrl).error(),
              "Failed to parse AssemblyAI response: nesting deeper than 64 levels");
  }
}

TEST_F(TranscriptionTest, PollsMayBeInFlightTogether) {
  // Each answer waits until both requests have arrived: the calls finish only if neither
  // waits for the other.
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  // The handler uses the mutex, the condition and the counter of this test by reference, so it
  // must not stay installed after they are gone.
  server().set_fallback([&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    // The first request finds a count of 1 and gives up the lock while it waits. The second raises
    // it to 2, wakes the first and passes its own check without waiting.
    arrived.wait(lock, [&] { return waiting >= 2; });
    res.status = 200;
    res.set_content(R"({"status": "processing"})", "application/json");
  });
  // The launch policy matters: a deferred call would run only inside get(), one after the other,
  // and the first would wait for a second that never starts.
  auto first = std::async(std::launch::async,
                          [&] { return assemblyai_poll_transcription(keys_, http_, "job-1"); });
  auto second = std::async(std::launch::async,
                           [&] { return assemblyai_poll_transcription(keys_, http_, "job-2"); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  // The answer holds no id, and polling still succeeds: unlike starting, it does not insist on
  // one.
  EXPECT_EQ(a->at("status"), "processing");
  server().set_fallback(nullptr);
}

}  // namespace
}  // namespace tessaro::testing
