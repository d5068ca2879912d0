/*
 * Drives command messages through the dispatcher's two steps: prepare parses and checks the text
 * and returns either a ready call or an error, and run executes the handler and returns JSON text
 * or an error. The sample commands count their runs in an integer owned by the test, which lets
 * the refusal tests show that checking alone executes nothing. Limits on nesting and number range
 * are tested at their edges.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tessaro {
namespace {

// The handlers keep the pointer, so the integer must outlive the table and any Dispatcher built
// from it; the tests declare it first for that reason. The first three commands count their runs,
// while the failing, throwing and bad-text ones do not.
CommandTable sample_table(int* runs) {
  CommandTable table;
  table.push_back({"read_text_file",
                   {{"path", ArgType::string}},
                   "string",
                   CommandKind::sync,
                   [runs](const CallArgs& a) -> Result<Json> {
                     ++*runs;
                     return Json("read " + a.string("path"));
                   }});
  table.push_back({"ai_generate",
                   {{"provider", ArgType::string}, {"maxTokens", ArgType::number}},
                   "string",
                   CommandKind::async,
                   [runs](const CallArgs& a) -> Result<Json> {
                     ++*runs;
                     // The cast makes 4096 print as "4096"; std::to_string on a floating-point
                     // value would append six decimals.
                     return Json(a.string("provider") + ":" +
                                 std::to_string(int(a.number("maxTokens"))));
                   }});
  table.push_back({"pick_open",
                   {{"opts", ArgType::pick_opts}},
                   "string | null",
                   CommandKind::async,
                   [runs](const CallArgs& a) -> Result<Json> {
                     ++*runs;
                     // Absent and null options look the same to the handler, which sees a null
                     // value in both cases.
                     return a.json("opts").is_null() ? Json("defaults") : Json("given");
                   }});
  table.push_back({"fails", {}, "null", CommandKind::sync, [](const CallArgs&) -> Result<Json> {
                     return fail("Failed to read file: Permission denied");
                   }});
  table.push_back({"throws", {}, "null", CommandKind::sync, [](const CallArgs&) -> Result<Json> {
                     throw std::runtime_error("boom");
                   }});
  table.push_back(
      {"bad_text", {}, "string", CommandKind::sync, [](const CallArgs&) -> Result<Json> {
         // The literal is split because a hex escape takes in all hex digits that follow, and "b"
         // is one. The byte FF cannot occur in valid UTF-8.
         return Json(
             std::string("a\xFF"
                         "b"));
       }});
  return table;
}

// Lists fragments the error must contain, so the exact wording may change as long as the command,
// the argument and the problem are still named.
struct Refusal {
  const char* message;
  std::vector<std::string> must_mention;
};

TEST(Dispatcher, RefusesBadCallsWithoutRunningAnything) {
  int runs = 0;
  Dispatcher d(sample_table(&runs));
  // The rows go from the outside in: JSON syntax, message shape, command name, argument object,
  // argument types, then the fields inside the dialog options. A null path is refused, although
  // null is accepted for the options as a whole.
  const Refusal cases[] = {
      {"{not json", {"Malformed"}},
      {"[1,2]", {"Malformed"}},
      {R"({"args":{}})", {"cmd"}},
      {R"({"cmd":5})", {"cmd"}},
      {R"({"cmd":"format_disk","args":{}})", {"format_disk"}},
      {R"({"cmd":"read_text_file"})", {"read_text_file", "\"path\"", "missing"}},
      {R"({"cmd":"read_text_file","args":{}})", {"read_text_file", "\"path\"", "missing"}},
      {R"({"cmd":"read_text_file","args":[]})", {"read_text_file"}},
      {R"({"cmd":"read_text_file","args":{"path":7}})", {"read_text_file", "\"path\"", "string"}},
      {R"({"cmd":"read_text_file","args":{"path":null}})", {"read_text_file", "\"path\""}},
      {R"({"cmd":"ai_generate","args":{"provider":"openai","maxTokens":"9"}})",
       {"ai_generate", "\"maxTokens\"", "number"}},
      {R"({"cmd":"pick_open","args":{"opts":"x"}})", {"pick_open", "opts"}},
      {R"({"cmd":"pick_open","args":{"opts":{"filters":[{"name":"Projects"}]}}})",
       {"pick_open", "extensions", "missing"}},
      {R"({"cmd":"pick_open","args":{"opts":{"filters":[{"extensions":["tessaro"]}]}}})",
       {"pick_open", "name", "missing"}},
      {R"({"cmd":"pick_open","args":{"opts":{"filters":[{"name":"P","extensions":[1]}]}}})",
       {"pick_open", "extensions"}},
      {R"({"cmd":"pick_open","args":{"opts":{"multiple":"yes"}}})", {"pick_open", "multiple"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto prepared = d.prepare(c.message);
    // ASSERT ends the test here because the next step reads the error, which exists only when
    // preparing failed.
    ASSERT_FALSE(prepared.has_value());
    for (const auto& word : c.must_mention)
      EXPECT_NE(prepared.error().find(word), std::string::npos) << prepared.error();
  }
  EXPECT_EQ(runs, 0);
}

TEST(Dispatcher, MessagesNestedPastTheLimitAreMalformed) {
  int runs = 0;
  Dispatcher d(sample_table(&runs));
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // The first message is well-formed JSON and merely too deep, and the depth sits in an argument
  // the command does not declare. The second never closes. Both get the same answer, so callers
  // cannot tell depth from bad syntax.
  for (const std::string& message :
       {R"({"cmd":"read_text_file","args":{"path":"/h/a.txt","extra":)" + deep + "}}",
        std::string(200'000, '{')}) {
    auto prepared = d.prepare(message);
    ASSERT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error(), "Malformed command message: not valid JSON");
  }
  EXPECT_EQ(runs, 0);
  // Unknown arguments within the limit are carried along unread, as before.
  auto within = d.prepare(R"({"cmd":"read_text_file","args":{"path":"/h/a.txt","extra":)" +
                          std::string(62, '[') + std::string(62, ']') + "}}");
  // The message object and its args object are two levels, and the 62 arrays bring the total to
  // 64, which is still accepted.
  ASSERT_TRUE(within.has_value()) << within.error();
  EXPECT_EQ(within->run().value(), R"("read /h/a.txt")");
}

TEST(Dispatcher, RunsCheckedCallsAndReturnsJsonText) {
  int runs = 0;
  Dispatcher d(sample_table(&runs));
  auto read = d.prepare(R"({"cmd":"read_text_file","args":{"path":"/h/a.txt","extra":1}})");
  ASSERT_TRUE(read.has_value()) << read.error();
  // The kind can be read before anything runs, so a caller can choose how to run the call.
  EXPECT_EQ(read->command->kind, CommandKind::sync);
  // The result is JSON text, which is why the quotes are part of the expected value.
  EXPECT_EQ(read->run().value(), R"("read /h/a.txt")");

  auto gen = d.prepare(R"({"cmd":"ai_generate","args":{"provider":"openai","maxTokens":4096}})");
  ASSERT_TRUE(gen.has_value()) << gen.error();
  EXPECT_EQ(gen->command->kind, CommandKind::async);
  EXPECT_EQ(gen->run().value(), R"("openai:4096")");

  // Dialog options may be absent or null: all defaults.
  for (const char* msg : {R"({"cmd":"pick_open","args":{}})", R"({"cmd":"pick_open"})",
                          R"({"cmd":"pick_open","args":{"opts":null}})"}) {
    // A message without args passes here because the options may be absent; for read_text_file the
    // same shape is refused, as its path is required.
    auto pick = d.prepare(msg);
    ASSERT_TRUE(pick.has_value()) << msg << ": " << pick.error();
    EXPECT_EQ(pick->run().value(), R"("defaults")");
  }
  auto pick = d.prepare(
      R"({"cmd":"pick_open","args":{"opts":{"title":"Open","filters":[{"name":"P","extensions":["tessaro"]}]}}})");
  ASSERT_TRUE(pick.has_value()) << pick.error();
  EXPECT_EQ(pick->run().value(), R"("given")");
  // One read, one generation, three picks with defaults and one with options make six.
  EXPECT_EQ(runs, 6);
}

TEST(Dispatcher, Uint32ArgumentsAreWholeNumbersInRange) {
  CommandTable table;
  table.push_back({"count",
                   {{"n", ArgType::uint32}},
                   "number",
                   CommandKind::sync,
                   [](const CallArgs& a) -> Result<Json> { return Json(a.uint32("n")); }});
  Dispatcher d(std::move(table));
  auto call = [&](const std::string& n) {
    // The text is pasted in as raw JSON, so "\"7\"" arrives as a string and "4096.0" as a number
    // with a fraction part.
    return d.prepare(R"({"cmd":"count","args":{"n":)" + n + "}}");
  };
  for (const char* good : {"0", "7", "4096.0", "4294967295"}) {
    auto prepared = call(good);
    ASSERT_TRUE(prepared.has_value()) << good << ": " << prepared.error();
    // Compared as numbers, since "4096.0" goes in but an unsigned integer need not be printed that
    // way. A whole value written with a fraction part is accepted here, unlike the version in the
    // grant store.
    EXPECT_EQ(Json::parse(prepared->run().value()), Json::parse(good).get<double>()) << good;
  }
  const std::string range =
      R"(Invalid arguments for command "count": argument "n" must be an unsigned 32-bit integer)";
  // Numbers that do not fit get the range message, values that are not numbers the type message
  // below. 4294967296 is 2^32, one past the largest value; 1e300 has to be caught before any
  // conversion to an integer, where it would not fit.
  for (const char* bad : {"-1", "1.5", "4294967296", "1e300"}) {
    auto prepared = call(bad);
    ASSERT_FALSE(prepared.has_value()) << bad;
    EXPECT_EQ(prepared.error(), range) << bad;
  }
  for (const char* wrong : {"\"7\"", "null", "true"}) {
    auto prepared = call(wrong);
    ASSERT_FALSE(prepared.has_value()) << wrong;
    EXPECT_EQ(prepared.error(),
              R"(Invalid arguments for command "count": argument "n" must be a number)")
        << wrong;
  }
}

TEST(Dispatcher, HandlerFailuresAndEscapesBecomeOneMessage) {
  int runs = 0;
  Dispatcher d(sample_table(&runs));
  // An error returned by the handler passes through word for word. The result of prepare is used
  // unchecked, which relies on these messages being valid calls.
  EXPECT_EQ(d.prepare(R"({"cmd":"fails"})")->run().error(),
            "Failed to read file: Permission denied");
  // Copied into a string because the prepared call and its result are temporaries that end with
  // this statement.
  const std::string thrown = d.prepare(R"({"cmd":"throws"})")->run().error();
  // An exception does not leave run: it becomes an error that carries both the command's name and
  // the exception's own text.
  EXPECT_NE(thrown.find("throws"), std::string::npos);
  EXPECT_NE(thrown.find("boom"), std::string::npos);
  // Invalid UTF-8 in an answer is replaced rather than breaking the reply.
  EXPECT_EQ(d.prepare(R"({"cmd":"bad_text"})")->run().value(),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace tessaro
