#include "base/json_read.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.hpp"

namespace tessaro {
namespace {

std::string arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  return text + std::string(depth, '}');
}

// Alternating, starting with an array: [{"a":[{"a":…}]}].
std::string mixed(std::size_t depth) {
  std::string open;
  std::string close;
  for (std::size_t i = 0; i < depth; ++i) {
    open += i % 2 == 0 ? "[" : "{\"a\":";
    close.insert(0, i % 2 == 0 ? "]" : "}");
  }
  return open + "null" + close;
}

// A thousand siblings, each two deep, inside one array.
std::string wide() {
  std::string items;
  for (int i = 0; i < 1'000; ++i) items += i == 0 ? "[[]]" : ",[[]]";
  return "[" + items + "]";
}

TEST(ParseJsonBounded, RefusesNestingDeeperThanTheLimit) {
  const std::string refused = "nesting deeper than 64 levels";
  const struct {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"arrays 63", arrays(63), true},
      {"arrays 64", arrays(64), true},
      {"arrays 65", arrays(65), false},
      {"objects 63", objects(63), true},
      {"objects 64", objects(64), true},
      {"objects 65", objects(65), false},
      {"mixed 64", mixed(64), true},
      {"mixed 65", mixed(65), false},
      // Refused where it goes too deep, not at the missing end far behind.
      {"200 KB of [", std::string(200'000, '['), false},
      {"{\"a\": nested 200 KB deep", objects(40'000).substr(0, 200'000), false},
      {"balanced and very deep", arrays(100'000), false},
      // Siblings do not add up: depth is how far in, not how many containers.
      {"wide", wide(), true},
      // Brackets inside strings are text.
      {"brackets in a string", "[\"" + std::string(1'000, '[') + "{\"]", true},
      {"escaped quote then brackets",
       "{\"k\": \"\\\"" + std::string(100, '[') + "\", \"v\": " + arrays(63) + "}", true},
      {"scalar", "42", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_json_bounded(c.text);
    if (c.accepted) {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(*parsed, Json::parse(c.text));
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), refused);
    }
  }
}

TEST(ParseJsonBounded, LimitCanBeChosen) {
  EXPECT_TRUE(parse_json_bounded("[[1]]", {.max_depth = 2}));
  EXPECT_EQ(parse_json_bounded("[[[1]]]", {.max_depth = 2}).error(),
            "nesting deeper than 2 levels");
  EXPECT_TRUE(parse_json_bounded("7", {.max_depth = 0}));
  EXPECT_EQ(parse_json_bounded("{}", {.max_depth = 0}).error(), "nesting deeper than 0 levels");
}

TEST(ParseJsonBounded, BuildsWhatTheOrdinaryParserBuilds) {
  const std::string text =
      R"({"z": 1, "a": [true, null, -3, 18446744073709551615, 2.5e-3, "\u00e9\ud83d\ude00"],)"
      R"( "m": {"b": {}, "a": []}, "z2": "x"})";
  auto parsed = parse_json_bounded(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, Json::parse(text));
  // Key order is kept, as in files the core writes back.
  EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
  EXPECT_TRUE(parsed->at("a").at(3).is_number_unsigned());
  // The last of two equal keys wins unless unique keys are asked for.
  EXPECT_EQ(parse_json_bounded(R"({"a": 1, "a": 2})")->at("a"), 2);
}

TEST(ParseJsonBounded, Refusals) {
  const struct {
    std::string text;
    JsonReadOptions options;
    std::string message;
    bool prefix;
  } cases[] = {
      {"", {}, "[json.exception.parse_error.101] parse error at line 1, column 1: ", true},
      {"{\"status\": ",
       {},
       "[json.exception.parse_error.101] parse error at line 1, column 12",
       true},
      {"[1] [2]", {}, "[json.exception.parse_error.101] parse error at line 1, column 5", true},
      {"{\"a\": 1, \"a\": 2}", {.unique_keys = true}, "duplicate key \"a\"", false},
      {"{\"o\": {\"a\": 1}, \"p\": {\"a\": 2, \"b\": {\"a\": 3}}}",
       {.unique_keys = true},
       "",
       false},
      {"[{\"a\": 1}, {\"a\": 1, \"a\": 1}]", {.unique_keys = true}, "duplicate key \"a\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_json_bounded(c.text, c.options);
    if (c.message.empty()) {
      EXPECT_TRUE(parsed) << parsed.error();
    } else if (c.prefix) {
      ASSERT_FALSE(parsed);
      EXPECT_TRUE(parsed.error().starts_with(c.message)) << parsed.error();
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.message);
    }
  }
}

TEST(ParseJsonBounded, ParserMessagesAreValidUtf8) {
  auto parsed = parse_json_bounded("\xFF\xFE");
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(is_valid_utf8(parsed.error())) << parsed.error();
}

}  // namespace
}  // namespace tessaro
