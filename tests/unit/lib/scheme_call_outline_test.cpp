#include "lib/scheme_call_outline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro {
namespace {

using Offsets = std::vector<std::size_t>;

TEST(TranscriptsOutline, GivesTheArraysEdgesAndEachElementsCommaInUtf16Units) {
  struct Case {
    std::string text;
    Offsets expected;
  };
  // Each element its own piece. Offsets: after "[", each "," between pieces, the "]".
  const Case cases[] = {
      {R"({"transcripts":[1,2]})", {16, 17, 19}},
      // Two-byte and four-byte characters before the array and inside an element; a comma
      // inside a nested array is no edge.
      {R"({"name":"é","transcripts":[{"a":"😀"},[1,[2]]]})", {27, 37, 45}},
      {R"({"😀":"😀","transcripts":["😀😀",1,"é"]})", {26, 32, 34, 38}},
      // Brackets, commas and escaped quotes inside strings; a key after the array.
      {R"({"transcripts":["a\"],[", "\\"],"n":"東京"})", {16, 24, 30}},
      {"\n{ \"transcripts\" : [ 1 ,\t2 ] }\r\n", {20, 23, 27}},
      {R"({"transcripts":[]})", {16, 16}},
      {R"({"transcripts":[ ]})", {16, 17}},
      // The key as JSON.parse reads it, escapes and all.
      {R"({"transcr\u0069pts":[1]})", {21, 22}},
      // Duplicate keys below the top level are the elements' own business.
      {R"({"transcripts":[{"a":1,"a":2}]})", {16, 29}},
      {R"({"transcripts":[[],{},"",0,-1.5e+3,true,false,null]})",
       {16, 18, 21, 24, 26, 34, 39, 45, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto outline = transcripts_outline(c.text, 1);
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(*outline, c.expected);
  }
}

TEST(TranscriptsOutline, GivesNoneForAnyOtherShapeOrATextThatDoesNotParse) {
  const std::string cases[] = {
      // Not an object, or no array under the one key.
      R"([1])",
      R"("transcripts")",
      "null",
      R"({"a":[1]})",
      R"({"transcripts":{}})",
      R"({"transcripts":"[1]"})",
      R"({"transcripts":null})",
      // A second top-level key of the same name, however it is spelled.
      R"({"transcripts":[1],"transcripts":[2]})",
      R"({"transcripts":[1],"transcr\u0069pts":[2]})",
      R"({"a":1,"transcripts":[],"a":2})",
      // Not JSON.
      "",
      "\xEF\xBB\xBF{\"transcripts\":[]}",
      R"({"transcripts":[1,]})",
      R"({"transcripts":[1],})",
      R"({"transcripts":[01]})",
      R"({"transcripts":[1.]})",
      R"({"transcripts":[-]})",
      R"({"transcripts":[.5]})",
      R"({"transcripts":[1e]})",
      R"({"transcripts":[tru]})",
      R"({"transcripts":["\x"]})",
      R"({"transcripts":["\u12G4"]})",
      "{\"transcripts\":[\"a\tb\"]}",
      R"({"transcripts":[1]} x)",
      R"({"transcripts":[1])",
      R"({"transcripts":[1})",
      R"({"transcripts":[{"a" 1}]})",
      R"({"transcripts":[{"a":1,}]})",
      R"({"transcripts":[[1 2]]})",
      R"({"transcripts":["open]})",
      R"({transcripts:[]})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(transcripts_outline(text, 1).has_value());
  }
}

TEST(TranscriptsOutline, GroupsElementsIntoPiecesClosedAtTheFirstEdgePastTheSize) {
  EXPECT_EQ(transcripts_outline(R"({"transcripts":[1,22222222222,3,4444444444,5]})", 10),
            (Offsets{16, 29, 42, 44}));
  // A project of many short interviews keeps a short outline at the default size.
  std::string text = R"({"id":"p","transcripts":[)";
  const std::string element = R"({"words":")" + std::string(1000, 'w') + R"("})";
  for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + element;
  text += R"(],"narratives":[]})";
  const auto outline = transcripts_outline(text);
  ASSERT_TRUE(outline.has_value());
  // Elements of 1012 bytes, 1013 with a comma: the first piece reaches 2 MiB at the comma after
  // its 2071st element (2071 * 1013 - 1 bytes), the second at the comma 2071 * 1013 later.
  EXPECT_EQ(*outline, (Offsets{25, 2097947, 4195870, text.size() - 18}));
}

TEST(TranscriptsOutline, AcceptTokensAreMatchedWhole) {
  EXPECT_TRUE(accepts_token("deflate, outline", kOutlineToken));
  EXPECT_TRUE(accepts_token("outline", kOutlineToken));
  EXPECT_FALSE(accepts_token("deflate", kOutlineToken));
  EXPECT_FALSE(accepts_token("outlines", kOutlineToken));
  EXPECT_FALSE(accepts_token("", kOutlineToken));
}

TEST(TranscriptsOutline, HeaderListsTheOffsets) {
  EXPECT_EQ(outline_header({16, 4194304, 8388610}), "16,4194304,8388610");
}

}  // namespace
}  // namespace tessaro
