/*
 * Checks kept_transcript_members, which copies a chosen set of members out of a transcription
 * answer. The choice is made at three levels: the answer itself, its utterances, and the words,
 * which follow the same rule inside an utterance and at the top. A member of the wrong type is
 * dropped, not converted, and no input here leads to an error.
 */
#include "speech/transcript_answer.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Compared as unordered objects: exactly these members and values.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

TEST(KeptTranscriptMembers, OnlyWhatThePageReadsGoesOn) {
  // The same name can be kept at one level and dropped at another: confidence stays on words but
  // goes from utterances and from the answer, while speaker stays on utterances and goes from
  // words. A speaker may be a string or a number, as "A" and 2 show, and an empty words list is
  // kept.
  const Json answer = Json::parse(R"({
    "id": "ce522f10-d204-42e8-a838-6b95098145cc",
    "status": "completed",
    "text": "Hello there. Yes.",
    "language_code": "en_us",
    "webhook_auth": false,
    "foo": {"bar": [[[["baz"]]]]},
    "audio_duration": 12.5,
    "confidence": 0.9,
    "utterances": [
      {"speaker": "A", "text": "Hello there.", "start": 250, "end": 1200, "confidence": 0.97,
       "channel": "1", "extra": {"x": [1, 2, 3]},
       "words": [
         {"text": "Hello", "start": 250, "end": 650, "confidence": 0.98, "speaker": "A"},
         {"text": "there.", "start": 700, "end": 1200, "confidence": 0.91, "channel": null}
       ]},
      {"speaker": 2, "text": "Yes.", "start": 1500, "end": 1800, "words": []}
    ],
    "words": [
      {"text": "Hello", "start": 250, "end": 650, "confidence": 0.98, "speaker": "A"}
    ]
  })");
  EXPECT_EQ(unordered(kept_transcript_members(answer)), nlohmann::json::parse(R"({
    "id": "ce522f10-d204-42e8-a838-6b95098145cc",
    "status": "completed",
    "text": "Hello there. Yes.",
    "audio_duration": 12.5,
    "utterances": [
      {"speaker": "A", "text": "Hello there.", "start": 250, "end": 1200,
       "words": [
         {"text": "Hello", "start": 250, "end": 650, "confidence": 0.98},
         {"text": "there.", "start": 700, "end": 1200, "confidence": 0.91}
       ]},
      {"speaker": 2, "text": "Yes.", "start": 1500, "end": 1800, "words": []}
    ],
    "words": [{"text": "Hello", "start": 250, "end": 650, "confidence": 0.98}]
  })"));
}

TEST(KeptTranscriptMembers, WrongTypesAreLeftOutAsThePageReadsThemAsAbsent) {
  // A list member that is no list is dropped whole, but a list with bad entries keeps its good
  // ones. In the row with speaker true, the 3 disappears while the object beside it stays as {}
  // although none of its members survive. In the row after it, a word loses its text and
  // confidence but keeps start 1 and end 2.
  const struct {
    const char* answer;
    const char* kept;
  } cases[] = {
      {R"({"status": "error", "error": "Download error"})",
       R"({"status": "error", "error": "Download error"})"},
      // The service's nulls before a job completes.
      {R"({"status": "queued", "text": null, "words": null, "utterances": null,
           "audio_duration": null, "error": null})",
       R"({"status": "queued"})"},
      {R"({"id": 7, "status": 1, "error": {"message": "x"}, "text": ["a"],
           "audio_duration": "12"})",
       "{}"},
      {R"({"utterances": {"0": {}}, "words": "Hello"})", "{}"},
      // List elements that are no objects are skipped, as the page skips them.
      {R"({"words": [1, "two", null, [], {"text": "three"}]})",
       R"({"words": [{"text": "three"}]})"},
      {R"({"utterances": [{"speaker": true, "text": 5, "start": "0", "end": null,
                           "words": {"text": "x"}}, 3]})",
       R"({"utterances": [{}]})"},
      {R"({"utterances": [{"speaker": "", "words": [{"text": null, "start": 1, "end": 2,
                                                    "confidence": "high"}]}]})",
       R"({"utterances": [{"speaker": "", "words": [{"start": 1, "end": 2}]}]})"},
      // Not an object at all: the page reads it as a job still waiting.
      {"[[[1]]]", "{}"},
      {R"("completed")", "{}"},
      {"null", "{}"},
  };
  for (const auto& c : cases) {
    // Names the answer in every failure below, since the rows have no label of their own.
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(unordered(kept_transcript_members(Json::parse(c.answer))),
              nlohmann::json::parse(c.kept));
  }
}

}  // namespace
}  // namespace tessaro
