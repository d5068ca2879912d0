/*
 * Checks the speech commands at two levels: the rows they put in the command table, and the
 * answers their handlers give. The fixture fills a fresh table over its own AppContext for each
 * test, and the server's replies are set by the test that needs them. Most calls look up a row and
 * run its handler directly; the nesting test sends message text through the Dispatcher instead, so
 * that parsing the command and writing the answer as text are covered too.
 */
#include <gtest/gtest.h>

#include "grants/outside_open.hpp"
#include "lib/app_context.hpp"
#include "lib/command_table.hpp"
#include "lib/commands_speech.hpp"
#include "lib/dispatcher.hpp"
#include "speech_fixture.hpp"
#include "update/pending_open.hpp"

namespace tessaro::testing {
namespace {

// This and the next two give AppContext its platform objects without touching a desktop. None of
// them records a call, so a test cannot tell from them whether a handler asked for a dialog, sent
// an event or opened a link.
struct NoDialogs final : platform::Dialogs {
  platform::DialogAnswer show(const platform::DialogRequest&) override { return {}; }
};
struct NoEvents final : platform::EventSink {
  void emit(const std::string&, const Json&) override {}
};
struct NoOpener final : platform::Opener {
  Status open_uri(const std::string&) override { return ok(); }
};

class SpeechCommandsTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // The base SetUp has to come first, because vault_ is dereferenced here.
    ctx_ = std::make_unique<AppContext>(
        AppContext{*vault_, pending_, keys_, http_, dialogs_, events_, opener_, outside_});
    add_speech_commands(table_, *ctx_);
  }

  // Runs the handler without the Dispatcher. An unknown name comes back as an error, so a misspelt
  // command shows up in the test's own failure text.
  Result<Json> call(const std::string& name, const Json& args) {
    for (const auto& spec : table_) {
      if (spec.name == name) return spec.handler(CallArgs(args));
    }
    return fail("no command " + name);
  }

  // The order of these members matters: they are destroyed in reverse, so table_ goes before ctx_,
  // and ctx_ before the objects it was built from.
  PendingOpen pending_;
  OutsideOpens outside_;
  NoDialogs dialogs_;
  NoEvents events_;
  NoOpener opener_;
  std::unique_ptr<AppContext> ctx_;
  CommandTable table_;
};

TEST_F(SpeechCommandsTest, RowsInTableOrder) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* result;
    // Rows that leave this out expect async; only the cancel row names another kind.
    CommandKind kind = CommandKind::async;
  } rows[] = {{"extract_and_upload", {"filePath"}, "string"},
              {"assemblyai_start_transcription", {"uploadUrl"}, "string"},
              {"assemblyai_poll_transcription", {"transcriptId"}, "Record<string, unknown>"},
              {"probe_media",
               {"path"},
               "{ durationSeconds: number | null; hasVideo: boolean; frameRate: number | null; "
               "startTimecode: { text: string; rate: number; dropFrame: boolean } | null; "
               "timeReferenceSeconds: number | null; audioChannels: number | null; "
               "audioSampleRate: number | null }"},
              {"transcribe_on_this_machine", {"filePath"}, "Record<string, unknown>"},
              {"test_local_speech", {"speechUrl", "speechModel"}, "string"},
              {"cancel_transcription_on_this_machine", {}, "null", CommandKind::sync}};
  // Fatal on purpose, as is the argument count below: the loops index both sides by the expected
  // length.
  ASSERT_EQ(table_.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(table_[i].name, rows[i].name);
    ASSERT_EQ(table_[i].args.size(), rows[i].args.size());
    for (std::size_t j = 0; j < rows[i].args.size(); ++j) {
      EXPECT_EQ(table_[i].args[j].name, rows[i].args[j]);
      EXPECT_EQ(table_[i].args[j].type, ArgType::string);
    }
    EXPECT_EQ(table_[i].result_ts, rows[i].result);
    EXPECT_EQ(table_[i].kind, rows[i].kind);
  }
}

TEST_F(SpeechCommandsTest, HandlersAnswerWithTheOperationsResults) {
  server().reply("POST", "/v2/upload", 200, speech_fixture("upload_200.json"));
  server().reply("POST", "/v2/transcript", 200,
                 speech_fixture("transcript_queued_with_unknown_fields.json"));
  // The path holds the id that the start call is expected to return, so the poll below finds this
  // reply only if that id is passed on unchanged.
  server().reply("GET", "/v2/transcript/ce522f10-d204-42e8-a838-6b95098145cc", 200,
                 speech_fixture("transcript_completed.json"));

  const fs::path notes = home_ / "Films" / "notes.txt";
  write_bytes(notes, "hello");
  grant_file(notes);
  auto url = call("extract_and_upload", {{"filePath", notes.string()}});
  ASSERT_TRUE(url) << url.error();
  ASSERT_TRUE(url->is_string());

  auto id = call("assemblyai_start_transcription", {{"uploadUrl", *url}});
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, "ce522f10-d204-42e8-a838-6b95098145cc");

  auto job = call("assemblyai_poll_transcription", {{"transcriptId", *id}});
  ASSERT_TRUE(job) << job.error();
  EXPECT_EQ(job->at("status"), "completed");

  EXPECT_EQ(call("assemblyai_poll_transcription", {{"transcriptId", "a_b"}}).error(),
            "Invalid transcript id");
  // Searching backwards from position 0 can match only at the very start, so 0 means the message
  // begins with this prefix.
  EXPECT_EQ(call("extract_and_upload", {{"filePath", (home_ / "x.mp4").string()}})
                .error()
                .rfind("Path validation failed: ", 0),
            0u);
}

// The page's path: the answer is parsed, handed over and written out as text for the page.
// A document nested a million deep would take the process down in any recursive walk.
TEST_F(SpeechCommandsTest, DeeplyNestedPollAnswersGiveTheUsualMessage) {
  const std::string id = "ce522f10-d204-42e8-a838-6b95098145cc";
  const std::string message =
      R"({"cmd": "assemblyai_poll_transcription", "args": {"transcriptId": ")" + id + R"("}})";
  const Dispatcher dispatcher(table_);
  std::string objects;
  // 40,000 times five characters gives 200,000 bytes, as long as the first body. Both are never
  // closed, yet the expected error is the depth, not the missing end.
  for (int i = 0; i < 40'000; ++i) objects += "{\"a\":";
  for (const std::string& body : {std::string(200'000, '['), objects,
                                  std::string(1'000'000, '[') + std::string(1'000'000, ']')}) {
    SCOPED_TRACE(body.substr(0, 12));
    server().reply("GET", "/v2/transcript/" + id, 200, body);
    // The second poll shows that a refused answer does not change what the next one gives.
    for (int poll = 0; poll < 2; ++poll) {
      auto prepared = dispatcher.prepare(message);
      ASSERT_TRUE(prepared) << prepared.error();
      auto answer = prepared->run();
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(),
                "Failed to parse AssemblyAI response: nesting deeper than 64 levels");
    }
  }
  // The same dispatcher must still handle an ordinary answer after all the refused ones.
  server().reply("GET", "/v2/transcript/" + id, 200, speech_fixture("transcript_queued.json"));
  auto prepared = dispatcher.prepare(message);
  ASSERT_TRUE(prepared) << prepared.error();
  auto answer = prepared->run();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(Json::parse(*answer).at("status"), "queued");
}

}  // namespace
}  // namespace tessaro::testing
