/*
 * Checks both ends of a call to a local speech service: the request that is built and the answer
 * that is kept. transcription_form makes the text that goes before and after the audio bytes, and
 * build_local_transcription_request turns that frame and a base address into a request with its
 * headers and limits. kept_local_transcript then cuts the JSON answer down to entries with usable
 * times, or gives an error when none are left. The tests compare values only and start no server.
 */
#include "speech/local_speech_api.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tessaro {
namespace {

Url address(const std::string& text) {
  auto url = parse_url(text);
  EXPECT_TRUE(url) << text;
  return *url;
}

TEST(LocalSpeechForm, IsTheOpenAiAudioFormAroundTheFile) {
  // The body is head, then the audio bytes, then tail, so head has to stop right after the blank
  // line that ends the part's headers. The granularity field appears twice because a form sends a
  // list by repeating the name.
  const MultipartFrame frame = transcription_form("B0", "whisper-1", "audio.wav", "audio/wav");
  EXPECT_EQ(frame.boundary, "B0");
  EXPECT_EQ(frame.head,
            "--B0\r\n"
            "Content-Disposition: form-data; name=\"model\"\r\n"
            "\r\n"
            "whisper-1\r\n"
            "--B0\r\n"
            "Content-Disposition: form-data; name=\"response_format\"\r\n"
            "\r\n"
            "verbose_json\r\n"
            "--B0\r\n"
            "Content-Disposition: form-data; name=\"timestamp_granularities[]\"\r\n"
            "\r\n"
            "word\r\n"
            "--B0\r\n"
            "Content-Disposition: form-data; name=\"timestamp_granularities[]\"\r\n"
            "\r\n"
            "segment\r\n"
            "--B0\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
            "Content-Type: audio/wav\r\n"
            "\r\n");
  // The first line break belongs to the delimiter and not to the audio. The two hyphens after the
  // boundary close the form.
  EXPECT_EQ(frame.tail, "\r\n--B0--\r\n");
}

TEST(LocalSpeechForm, BoundariesAreLongAndNeverRepeat) {
  // regex_match has to cover the whole string, so the length is fixed: 15 characters of prefix and
  // 32 random ones make 47, under the 70 a multipart boundary may have.
  const std::regex shape("----TessaroForm[A-Za-z0-9]{32}");
  const std::string first = random_form_boundary();
  const std::string second = random_form_boundary();
  EXPECT_TRUE(std::regex_match(first, shape)) << first;
  EXPECT_NE(first, second);
}

TEST(LocalSpeechRequest, GoesToTheAudioEndpointWithOnlyAnIdleLimit) {
  const MultipartFrame frame = transcription_form("B", "m", "audio.wav", "audio/wav");
  const struct {
    const char* base;
    const char* url;
  } cases[] = {
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/v1/audio/transcriptions"},
      {"http://localhost:8000/api/v1/", "http://localhost:8000/api/v1/audio/transcriptions"}};
  // The first base has no version and gets v1/ added. The second already ends in v1/ and must not
  // get it twice.
  for (const auto& c : cases) {
    // The 77 comes back unchanged as body_length although the form's head alone is longer, so the
    // function does not add the frame's own bytes to the length it is given.
    const HttpRequest req = build_local_transcription_request(address(c.base), frame, nullptr, 77);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.url, c.url);
    EXPECT_TRUE(req.plain_loopback);
    EXPECT_EQ(req.body_length, 77u);
    // Stops the test on a wrong count, before the next line indexes the list.
    ASSERT_EQ(req.headers.size(), 2u);
    EXPECT_EQ(req.headers[0].value, "multipart/form-data; boundary=B");
    // A two-hour recording must fit: no limit on the whole exchange, hours of silence allowed.
    EXPECT_FALSE(req.total_timeout.has_value());
    ASSERT_TRUE(req.stall_timeout.has_value());
    EXPECT_GE(*req.stall_timeout, std::chrono::hours(4));
    EXPECT_EQ(req.max_response_bytes, 64u * 1024 * 1024);
  }
}

TEST(KeptLocalTranscript, KeepsTimedSegmentsAndWordsOnly) {
  // Entries fall out for different reasons: segment 2 ends at 2.0 before its start at 3.0, segment
  // 3 has no times, and the word "late" has no end. The start "2.7" is a string and is not
  // converted. A word named by "text" is accepted and comes out under "word".
  const Json answer = Json::parse(R"({
    "task": "transcribe", "language": "english", "duration": 3.5, "text": " Hello there. Yes.",
    "x_groq": {"id": "r"},
    "segments": [
      {"id": 0, "seek": 0, "start": 0.0, "end": 1.5, "text": " Hello there.", "tokens": [1, 2],
       "avg_logprob": -0.2},
      {"id": 1, "start": 2.0, "end": 3.5, "text": " Yes.", "speaker": "SPEAKER_01",
       "words": [{"word": " Yes.", "start": 2.1, "end": 2.6}, {"word": "late", "start": 3.0}]},
      {"id": 2, "start": 3.0, "end": 2.0, "text": " backwards"},
      {"id": 3, "text": " untimed"},
      "not a segment"
    ],
    "words": [
      {"word": "Hello", "start": 0.0, "end": 0.6, "probability": 0.9},
      {"word": "there.", "start": 0.7, "end": 1.5},
      {"word": "reversed", "start": 1.9, "end": 1.8},
      {"word": "nostart", "end": 1.9},
      {"text": "Yes.", "start": 2.1, "end": 2.6},
      {"word": "bad", "start": "2.7", "end": 2.8},
      {"word": "negative", "start": -1.0, "end": 0.2}
    ]
  })");
  auto kept = kept_local_transcript(answer);
  ASSERT_TRUE(kept) << kept.error();
  // Parsing both sides as nlohmann::json sorts object members, so their order does not matter,
  // while the order of list entries still does.
  EXPECT_EQ(nlohmann::json::parse(kept->dump()), nlohmann::json::parse(R"({
    "language": "english", "duration": 3.5, "text": " Hello there. Yes.",
    "segments": [
      {"start": 0.0, "end": 1.5, "text": " Hello there."},
      {"start": 2.0, "end": 3.5, "text": " Yes.", "speaker": "SPEAKER_01",
       "words": [{"word": " Yes.", "start": 2.1, "end": 2.6}]}
    ],
    "words": [
      {"word": "Hello", "start": 0.0, "end": 0.6, "probability": 0.9},
      {"word": "there.", "start": 0.7, "end": 1.5},
      {"word": "Yes.", "start": 2.1, "end": 2.6}
    ]
  })"));
}

TEST(KeptLocalTranscript, AnAnswerWithoutTimedSegmentsOrWordsIsRefused) {
  const std::string message =
      "The local speech service's answer has no timed segments or words. It must answer "
      "response_format=verbose_json.";
  // The third text does hold a segment, but it ends at 1 before it starts at 2. The check
  // therefore has to count what survives the filter, not what came in.
  for (const char* text : {R"({"text": "Hello there."})", R"({"segments": [], "words": []})",
                           R"({"segments": [{"start": 2, "end": 1, "text": "x"}]})",
                           R"({"words": [{"word": "x"}]})", R"([])", R"("Hello")"}) {
    auto kept = kept_local_transcript(Json::parse(text));
    ASSERT_FALSE(kept) << text;
    EXPECT_EQ(kept.error(), message) << text;
  }
}

}  // namespace
}  // namespace tessaro
