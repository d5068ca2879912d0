// Transcription by a speech server on this machine against a plain-HTTP server on loopback: the
// multipart body as it arrives, every failure text, and the refusals that send nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "platform/tool_runner.hpp"
#include "speech/local_transcription.hpp"
#include "speech/media_rules.hpp"
#include "speech/wav_scan.hpp"
#include "speech_fixture.hpp"
#include "support/plain_test_server.hpp"

namespace tessaro::testing {
namespace {

// The reply every test starts with. It carries both timed segments and timed words;
// FailuresHaveTheirMessages shows that an answer with neither is refused, so these times must stay
// if the text is changed.
constexpr const char* kAnswer = R"({"task":"transcribe","language":"english","duration":1.0,
  "text":"Hello there.","segments":[{"id":0,"start":0.0,"end":1.0,"text":"Hello there."}],
  "words":[{"word":"Hello","start":0.0,"end":0.4},{"word":"there.","start":0.5,"end":1.0}]})";

// Each test gets a new fixture object, so local_ starts with no recorded requests and counts taken
// from seen() hold for that test alone.
class LocalTranscriptionTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // A single candidate, so an extraction can use no other ffmpeg. A test may replace the list
    // after this point, as RefusalsSendNothingAndRunNoFfmpeg does.
    setup_.ffmpeg_candidates = {TESSARO_TEST_FFMPEG};
    setup_.temp_folder = temp_;
    setup_.log = &log_;
    local_.reply(200, kAnswer);
  }

  // One second of a test picture and a tone, made by the real ffmpeg.
  fs::path clip(const std::string& name) {
    // Made outside home_ and not granted: a test has to pass the result through granted_copy
    // before the code under test may read it.
    const fs::path path = root_ / "made" / name;
    EXPECT_TRUE(make_media(TESSARO_TEST_FFMPEG, path, kTestClip));
    return path;
  }

  // An empty url stands for the address of local_, so an empty address cannot be tested through
  // this helper.
  Result<Json> transcribe(const std::string& path, const std::string& url = "",
                          const std::string& model = "whisper-1") {
    const LocalServices services{"", "", url.empty() ? local_.base() : url, model};
    return transcribe_on_this_machine(*vault_, http_, services, path, setup_);
  }

  // A granted file that is not video: sent as it is, so no ffmpeg run is needed.
  fs::path granted_sound(const std::string& name, const std::string& bytes) {
    const fs::path file = home_ / "Films" / name;
    write_bytes(file, bytes);
    // The assertion inside grant_file ends only grant_file itself. After a failed grant this
    // helper still returns the path and the test goes on to a refusal.
    grant_file(file);
    return file;
  }

  PlainServer local_;
  ExtractionSetup setup_;
  std::ostringstream log_;
};

// Keeps repeated fields in the order they arrived and gives an empty list for a missing name.
// Comparing with a list of one therefore also proves that the field was sent exactly once.
std::vector<std::string> values_of(const Seen& seen, const std::string& name) {
  std::vector<std::string> values;
  for (const auto& part : seen.parts) {
    if (part.name == name) values.push_back(part.content);
  }
  return values;
}

TEST_F(LocalTranscriptionTest, TheFormCarriesTheExtractedWavAndTheOpenAiFields) {
  // The quotes and the capital extension are there to show that the user's file name stays out of
  // the form: the part is expected to be called audio.wav.
  const fs::path video = granted_copy(clip("interview.mov"), "Interview \"1\".MOV");
  std::string mp3(70000, '\0');
  // Gives every value from 0 to 252, repeating after 253 bytes: index 1 gives 37 and index 7 gives
  // 259 % 253 = 6. Zero bytes and line breaks are among them, so a body cut or altered at such a
  // byte would change the hash.
  for (std::size_t i = 0; i < mp3.size(); ++i) mp3[i] = static_cast<char>(i * 37 % 253);
  const fs::path sound = granted_sound("talk.Mp3", mp3);
  // The film must arrive as the WAV that the same ffmpeg arguments produce here, while the sound
  // file must arrive byte for byte, with only its extension kept, in lower case.
  const struct {
    fs::path file;
    std::string sent, filename, content_type;
  } cases[] = {{video, expected_wav(TESSARO_TEST_FFMPEG, video, root_), "audio.wav", "audio/wav"},
               {sound, mp3, "audio.mp3", "application/octet-stream"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The record is not cleared between the cases, so the second case expects two requests in all
    // and looks at the last.
    const std::size_t before = local_.seen().size();
    // The added slash must not show up in the request path: an address without a path of its own
    // still leads to /v1/audio/transcriptions, with no doubled slash.
    auto answer = transcribe(c.file.string(), local_.base() + "/");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["text"], "Hello there.");
    EXPECT_EQ((*answer)["words"].size(), 2u);

    const auto all = local_.seen();
    ASSERT_EQ(all.size(), before + 1);
    const Seen& seen = all.back();
    EXPECT_EQ(seen.path, "/v1/audio/transcriptions");
    const std::string type = seen.headers.find("Content-Type")->second;
    EXPECT_TRUE(type.starts_with("multipart/form-data; boundary=----TessaroForm")) << type;
    // Announced with its length, not chunked, and without any key.
    EXPECT_EQ(seen.headers.count("Transfer-Encoding"), 0u);
    ASSERT_EQ(seen.headers.count("Content-Length"), 1u);
    // The length covers the boundaries, the part headers and the other fields as well, so it has
    // to be larger than the file alone.
    EXPECT_GT(std::stoull(seen.headers.find("Content-Length")->second), c.sent.size());
    EXPECT_EQ(seen.headers.count("Authorization"), 0u);

    // The file, the model, the response format and two parts for timestamp_granularities[], which
    // is sent once for each value.
    ASSERT_EQ(seen.parts.size(), 5u);
    EXPECT_EQ(values_of(seen, "model"), std::vector<std::string>{"whisper-1"});
    EXPECT_EQ(values_of(seen, "response_format"), std::vector<std::string>{"verbose_json"});
    EXPECT_EQ(values_of(seen, "timestamp_granularities[]"),
              (std::vector<std::string>{"word", "segment"}));
    const auto file = std::find_if(seen.parts.begin(), seen.parts.end(),
                                   [](const SeenPart& p) { return p.name == "file"; });
    ASSERT_NE(file, seen.parts.end());
    EXPECT_EQ(file->filename, c.filename);
    EXPECT_EQ(file->content_type, c.content_type);
    // Comparing hashes keeps a failure message to two short hex strings instead of 70000 raw
    // bytes.
    EXPECT_EQ(sha256_hex(file->content), sha256_hex(c.sent));
  }
  // The extracted WAV lives in temp_ only for the length of the call, so nothing may be left once
  // both cases have succeeded.
  EXPECT_TRUE(folder_entries(temp_).empty());
  EXPECT_EQ(log_.str(), "");
}

TEST_F(LocalTranscriptionTest, FailuresHaveTheirMessages) {
  // Not a real WAV, yet each case below expects it to reach the server: what a sound file contains
  // is not examined before it is sent.
  const fs::path sound = granted_sound("talk.wav", std::string(5000, 'a'));
  // 6 + 5000 + 7 = 5013 bytes. An error quotes the first 4000, which leaves the 1013 named in the
  // expected message.
  const std::string page = "<html>" + std::string(5000, 'e') + "</html>";
  const std::string no_transcript =
      "The local speech service's answer has no timed segments or words. It must answer "
      "response_format=verbose_json.";
  const std::string web_page = "The local speech service at " + local_.base() +
                               "/ answered with a web page, not a transcript. Check the address.";
  // The 503 page is HTML but is reported by its status, so the status is judged before the body.
  // With status 200 a web page is known by its first characters, even after spaces and under a
  // JSON content type. In the last case the segment ends before it starts and the word has no end,
  // so neither counts as timed.
  const struct {
    int status;
    std::string body, content_type;
    httplib::Headers headers;
    std::string message;
  } cases[] = {
      {500,
       R"({"error":"model not loaded"})",
       "application/json",
       {},
       R"(Local speech service error (500 Internal Server Error): {"error":"model not loaded"})"},
      {503,
       page,
       "text/html",
       {},
       "Local speech service error (503 Service Unavailable): " + page.substr(0, 4000) +
           "\xE2\x80\xA6 [1013 more bytes]"},
      // Never followed: a redirect would take the recording to another host.
      {307,
       "",
       "text/plain",
       {{"Location", "http://192.168.1.9/v1/audio/transcriptions"}},
       "Local speech service error (307 Temporary Redirect): "},
      {200, "<html><body>Welcome</body></html>", "text/html", {}, web_page},
      {200, "  <!doctype html><p>hi", "application/json", {}, web_page},
      {200,
       "{\"text\": ",
       "application/json",
       {},
       "Failed to parse the local speech service's response: "},
      {200, R"({"text":"Hello there."})", "application/json", {}, no_transcript},
      {200,
       R"({"text":"x","segments":[{"start":3,"end":1}],"words":[{"word":"x","start":2}]})",
       "application/json",
       {},
       no_transcript},
  };
  for (const auto& c : cases) {
    local_.reply(c.status, c.body, c.content_type, c.headers);
    auto answer = transcribe(sound.string());
    ASSERT_FALSE(answer) << c.message;
    EXPECT_TRUE(answer.error().starts_with(c.message)) << answer.error();
    // A message ending in a colon and a space is only the fixed beginning: the parser's own words
    // may follow it. The other messages must match to the last character.
    if (!c.message.ends_with(": ")) {
      EXPECT_EQ(answer.error(), c.message);
    }
  }
  // One request for each case. A second try after the 500 or the 503 would make the total larger.
  EXPECT_EQ(local_.seen().size(), std::size(cases));
}

TEST_F(LocalTranscriptionTest, NothingListeningIsNamedByTheAddress) {
  const fs::path sound = granted_sound("talk.wav", "RIFF");
  // Nothing listens on this port, so the connection itself fails and no status or body exists to
  // quote.
  const std::string url = "http://127.0.0.1:" + std::to_string(closed_loopback_port());
  auto answer = transcribe(sound.string(), url + "/v1");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Could not reach the local speech service at " + url + "/v1");
  // The settings check uses the same wording. The address is shown in its completed form: given
  // without a path, it is named with a closing slash, while /v1 above stays as written.
  auto tested = test_local_speech(http_, url, "whisper-1");
  ASSERT_FALSE(tested);
  EXPECT_EQ(tested.error(), "Could not reach the local speech service at " + url + "/");
}

TEST_F(LocalTranscriptionTest, RefusalsSendNothingAndRunNoFfmpeg) {
  // The clip has to be made before the candidates are replaced below, because the script put in
  // their place makes no media.
  const fs::path video = granted_copy(clip("a.mp4"), "a.mp4");
  const fs::path outside = root_ / "elsewhere.mp4";
  fs::copy_file(video, outside);
  // A stand-in that would leave a mark had it been run.
  const fs::path marker = root_ / "ran";
  const fs::path script = root_ / "bin" / "ffmpeg";
  write_bytes(script, "#!/bin/sh\ntouch '" + marker.string() + "'\nexit 1\n");
  fs::permissions(script, fs::perms::owner_all);
  // From here on any extraction would run the script and create the marker, which is checked at
  // the end.
  setup_.ffmpeg_candidates = {script};
  const std::string not_set = "No speech server on this machine is set up. Add it in Settings.";
  // A blank address and a blank model are both treated as not set up. The film is granted and
  // readable in every case, so only the address or the model can be the reason for the refusal.
  const struct {
    std::string path, url, model, message;
  } cases[] = {
      {video.string(), " ", "whisper-1", not_set},
      {video.string(), local_.base(), "  ", not_set},
      // A settings file edited by hand is held to the same rule.
      {video.string(), "http://192.168.1.9:9000/v1", "whisper-1",
       "Only addresses on this machine are accepted: http://127.0.0.1, http://localhost or "
       "http://[::1], with any port and an optional path such as /v1."},
      {video.string(), "http://u:p@127.0.0.1:1/", "whisper-1",
       "The address of a server on this machine must not carry a user name or password."},
  };
  for (const auto& c : cases) {
    const LocalServices services{"", "", c.url, c.model};
    auto answer = transcribe_on_this_machine(*vault_, http_, services, c.path, setup_);
    ASSERT_FALSE(answer) << c.url;
    EXPECT_EQ(answer.error(), c.message);
  }
  // A file never granted is refused by the grant policy before ffmpeg sees it.
  auto answer = transcribe(outside.string());
  // Address and model are good here, so the missing grant is all that stands in the way.
  ASSERT_FALSE(answer);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(local_.seen().empty());
}

TEST_F(LocalTranscriptionTest, ACancelEndsTheWaitForTheServer) {
  const fs::path sound = granted_sound("talk.wav", std::string(3000, 'a'));
  // The server takes in the request but keeps back its answer, which leaves the client in the wait
  // that the cancel has to end.
  local_.hold();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // The call blocks until it is answered or cancelled, so it needs a thread of its own while the
  // test sets the flag.
  auto waiting = std::async(std::launch::async, [&] {
    const LocalServices services{"", "", local_.base(), "whisper-1"};
    return transcribe_on_this_machine(*vault_, http_, services, sound.string(), setup_, cancel);
  });
  // The whole file has arrived; the server now "works" until it is released.
  local_.wait_for_requests(1);
  // Set only after the request has arrived. Set earlier, it could stop the call before anything
  // was sent, and the wait for the answer would go untested.
  cancel->store(true);
  // Bounded only so that a request the cancel does not end fails the test instead of hanging it.
  const bool ended = waiting.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Released before get(), whatever the outcome: if the cancel had no effect, get() would
  // otherwise wait on a server that never answers.
  local_.release();
  EXPECT_TRUE(ended) << "the request went on after the cancel";
  auto answer = waiting.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Transcription on this machine was cancelled");
}

TEST_F(LocalTranscriptionTest, TestSendsHalfASecondOfSilenceAndAnswersTheStatus) {
  // Silence may come back without a word; the status is what counts.
  local_.reply(200, R"({"text":"","segments":[]})");
  // Spaces around the address and the model are dropped, and the /v1/ given here must not be
  // doubled. The path and the model checked below show both.
  auto tested = test_local_speech(http_, " " + local_.base() + "/v1/ ", " whisper-1 ");
  ASSERT_TRUE(tested) << tested.error();
  EXPECT_EQ(*tested, "200 OK");
  const auto seen = local_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/v1/audio/transcriptions");
  EXPECT_EQ(values_of(seen[0], "model"), std::vector<std::string>{"whisper-1"});
  const auto sent = values_of(seen[0], "file");
  ASSERT_EQ(sent.size(), 1u);
  MemoryByteSource received(sent[0]);
  auto layout = scan_wav(received);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->sample_rate, 16000u);
  EXPECT_EQ(layout->channels, 1u);
  // 8000 frames at 16000 a second make the half second.
  EXPECT_EQ(layout->frames(), 8000u);

  local_.reply(404, "no such model");
  EXPECT_EQ(test_local_speech(http_, local_.base(), "large").error(),
            "Local speech service error (404 Not Found): no such model");
  const struct {
    const char *url, *model, *message;
  } refused[] = {{" ", "m", "Enter the address of the speech server first."},
                 {"http://127.0.0.1:1", "", "Enter the name of the speech model first."},
                 {"http://10.0.0.2:1", "m",
                  "Only addresses on this machine are accepted: http://127.0.0.1, "
                  "http://localhost or http://[::1], with any port and an optional path such as "
                  "/v1."}};
  // These are settled from the arguments alone. The first two differ from the single text used
  // when transcribing, because here the user is still filling in the fields.
  for (const auto& r : refused)
    EXPECT_EQ(test_local_speech(http_, r.url, r.model).error(), r.message);
  // The accepted test and the 404 are the two requests; the three refusals added none.
  EXPECT_EQ(local_.seen().size(), 2u);
}

}  // namespace
}  // namespace tessaro::testing
