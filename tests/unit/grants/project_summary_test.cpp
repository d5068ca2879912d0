#include "grants/project_summary.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessaro::testing {
namespace {

std::string fixture(const char* name) {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/projects/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the home row of the fixture shows: its name, "On this machine", "2 transcripts ·
// 1 version", the description's first line and the date of its last change.
const char* const kRiverSummary =
    R"({"id":"b3f1c0de-4a7e-4c1e-9a51-0c5d2b7e9f10","name":"Die Flut — Río",)"
    R"("projectMode":"both","createdAt":"2026-02-10T08:15:00.000Z",)"
    R"("updatedAt":"2026-03-04T17:42:09.123Z",)"
    R"("description":"The night the river came.",)"
    R"("transcripts":2,"narratives":1,"localOnly":true})";

// The text in pieces of `size` bytes, as a file read in steps gives it.
Result<std::optional<Json>> in_pieces(std::string_view text, std::size_t size) {
  std::size_t at = 0;
  return summarize_project([&]() -> Result<std::string_view> {
    const auto piece = text.substr(std::min(at, text.size()), size);
    at += piece.size();
    return piece;
  });
}

std::string outcome(const Result<std::optional<Json>>& r) {
  if (!r) return "refused: " + r.error();
  return *r ? (*r)->dump() : "blank";
}

TEST(ProjectSummary, OfAProjectFileIsWhatItsHomeRowShowsWhicheverWayItIsCut) {
  const std::string text = fixture("river.tessaro");
  ASSERT_FALSE(text.empty());
  // Cuts of one byte split every multi-byte character between two reads.
  for (std::size_t size : {text.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    EXPECT_EQ(outcome(in_pieces(text, size)), kRiverSummary) << "pieces of " << size;
  }
}

TEST(ProjectSummary, TakesWhatThePageReadsAndNothingElse) {
  const std::string nulls =
      R"({"id":null,"name":null,"projectMode":null,"createdAt":null,"updatedAt":null,)"
      R"("description":null,"transcripts":null,"narratives":null})";
  const std::pair<const char*, std::string> cases[] = {
      {"{}", nulls},
      // Wrong types count as missing; the page completes them with its defaults.
      {R"({"id":7,"name":["x"],"transcripts":{},"narratives":"3","settings":[],"context":"d"})",
       nulls},
      {R"({"context":{"description":{"text":"x"}},"settings":{"frameRate":25}})", nulls},
      // A repeated key: the last one counts, as in the page's parser.
      {R"({"name":"A","transcripts":[1,2],"name":"B","transcripts":[[],{},null]})",
       R"({"id":null,"name":"B","projectMode":null,"createdAt":null,"updatedAt":null,)"
       R"("description":null,"transcripts":3,"narratives":null})"},
      {R"({"settings":{"localOnly":true},"settings":{"frameRate":25}})", nulls},
      // Any value of localOnly is handed over (containers as empty ones of their kind).
      {R"({"settings":{"localOnly":{"deep":[1]},"x":1}})",
       nulls.substr(0, nulls.size() - 1) + R"(,"localOnly":{}})"},
      {R"({"settings":{"localOnly":"no"}})",
       nulls.substr(0, nulls.size() - 1) + R"(,"localOnly":"no"})"},
      {R"({"settings":{"localOnly":null}})",
       nulls.substr(0, nulls.size() - 1) + R"(,"localOnly":null})"},
      // Members of the same names further down are not the project's.
      {R"({"x":{"name":"inner","transcripts":[1]},"narratives":[{"narratives":[1,2]}]})",
       R"({"id":null,"name":null,"projectMode":null,"createdAt":null,"updatedAt":null,)"
       R"("description":null,"transcripts":null,"narratives":1})"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome(summarize_project_text(text)), expected) << text;
  }
}

TEST(ProjectSummary, RefusesWhatThePageCannotListAndPassesOverBlankText) {
  const std::string deep = std::string(65, '[') + std::string(65, ']');
  const std::string deep_enough = "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}";
  const std::pair<std::string, std::string> cases[] = {
      {"", "blank"},
      {" \n\t\r\v\f", "blank"},
      // White space in the page's sense: no-break space, ideographic space, byte order mark.
      {"\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF", "blank"},
      {"[1, 2]", "refused: The project file does not hold a project"},
      {"\"River\"", "refused: The project file does not hold a project"},
      {"{\"id\": ",
       "refused: The project file does not parse: [json.exception.parse_error.101] parse error at "
       "line 1, column 8: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      {"{} {}",
       "refused: The project file does not parse: [json.exception.parse_error.101] parse error at "
       "line 1, column 4: syntax error while parsing value - unexpected '{'; expected end of "
       "input"},
      {deep, "refused: The project file does not parse: nesting deeper than 64 levels"},
      {deep_enough, outcome(summarize_project_text("{}"))},
      // Not UTF-8 anywhere: the read's refusal, even after a syntax error or at the very end.
      {"{\"name\":\"caf\xE9\"}",
       "refused: Failed to read file: stream did not contain valid UTF-8"},
      {"{oops} caf\xE9", "refused: Failed to read file: stream did not contain valid UTF-8"},
      {"{}\xE2\x82", "refused: Failed to read file: stream did not contain valid UTF-8"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome(summarize_project_text(text)), expected) << text;
    EXPECT_EQ(outcome(in_pieces(text, 1)), expected) << text << " in single bytes";
  }
}

TEST(ProjectSummary, AFailedReadIsTheAnswerWhateverCameBefore) {
  int calls = 0;
  auto r = summarize_project([&]() -> Result<std::string_view> {
    if (++calls == 1) return std::string_view("{\"name\":\"A\",");
    return fail("Failed to read file: Input/output error");
  });
  EXPECT_EQ(outcome(r), "refused: Failed to read file: Input/output error");
}

}  // namespace
}  // namespace tessaro::testing
