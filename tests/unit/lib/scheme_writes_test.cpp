// How a body is put together from the changed text and ranges of the earlier file.
#include "lib/scheme_writes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessaro {
namespace {

TEST(SpliceText, PutsTheBodyTogetherInTheStepsOrder) {
  const std::string earlier = "0123456789";
  struct Case {
    const char* recipe;
    const char* data;
    const char* body;
  };
  const Case cases[] = {
      {"d3", "abc", "abc"},
      {"c0,10", "", "0123456789"},
      {"c2,3 d2 c9,1", "xy", "234xy9"},
      {"d1 c0,0 d1", "ab", "ab"},
      {"", "", ""},
      // A character split over a step and the data is joined byte for byte.
      {"d1 c5,2 d1", "\xC3\xA4",
       "\xC3"
       "56\xA4"},
  };
  for (const Case& c : cases) {
    auto body = splice_text(c.recipe, c.data, earlier, 1000);
    ASSERT_TRUE(body) << c.recipe << ": " << body.error();
    EXPECT_EQ(*body, c.body) << c.recipe;
  }
}

TEST(SpliceText, RefusesStepsThatDoNotFit) {
  const std::string earlier = "0123456789";
  const std::string malformed = "Malformed command message: ";
  struct Case {
    const char* recipe;
    const char* data;
    std::string message;
  };
  const Case cases[] = {
      {"c8,3", "", malformed + "a copied range is outside the earlier file"},
      {"c11,0", "", malformed + "a copied range is outside the earlier file"},
      {"c18446744073709551615,2", "", malformed + "a copied range is outside the earlier file"},
      {"d4", "abc", malformed + "the body is shorter than its steps"},
      {"d2", "abc", malformed + "the body is longer than its steps"},
      {"", "a", malformed + "the body is longer than its steps"},
      {"x1", "a", malformed + "the body's steps cannot be read"},
      {"d1  d1", "ab", malformed + "the body's steps cannot be read"},
      {"d1 ", "a", malformed + "the body's steps cannot be read"},
      {"c1", "", malformed + "the body's steps cannot be read"},
      {"c1,", "", malformed + "the body's steps cannot be read"},
      {"d-1", "", malformed + "the body's steps cannot be read"},
      {"d99999999999999999999999", "", malformed + "the body's steps cannot be read"},
  };
  for (const Case& c : cases) {
    auto body = splice_text(c.recipe, c.data, earlier, 1000);
    ASSERT_FALSE(body) << c.recipe;
    EXPECT_EQ(body.error(), c.message) << c.recipe;
  }
  // The limit holds for the body as a whole, however it is made.
  auto large = splice_text("c0,10 c0,10 c0,10", "", earlier, 25);
  ASSERT_FALSE(large);
  EXPECT_NE(large.error().find("write"), std::string::npos) << large.error();
}

TEST(CheckDigest, IsTwoFnv1aLanesInHex) {
  // The first lane is plain 32-bit FNV-1a ("a" is e40c292c); the page computes the same.
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "811c9dc59e3779b9"},
      {"a", "e40c292c8e543fc7"},
      {"Z\xC3\xBCrich \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80", "3727d649b111d408"},
      {"{\n  \"name\": \"River\"\n}", "39948bc23ed06015"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_digest(c.text), c.digest) << c.text;
}

TEST(RunningDigest, InPiecesIsTheDigestOfTheWholeAndTellsAnyChange) {
  const std::string text = "{\n  \"name\": \"Z\xC3\xBCrich\",\n  \"words\": [1, 2, 3, 4, 5]\n}";
  for (std::size_t i = 0; i <= text.size(); ++i) {
    for (std::size_t j = i; j <= text.size(); j += 3) {
      RunningDigest pieces;
      pieces.update(std::string_view(text).substr(0, i));
      pieces.update(std::string_view(text).substr(i, j - i));
      pieces.update(std::string_view(text).substr(j));
      EXPECT_EQ(pieces.value(), text_digest(text)) << i << " " << j;
    }
  }
  // One byte changed anywhere, one more or one less, or a zero byte added at the end.
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string changed = text;
    changed[i] = static_cast<char>(changed[i] ^ 1);
    EXPECT_NE(text_digest(changed), text_digest(text)) << i;
  }
  EXPECT_NE(text_digest(text + " "), text_digest(text));
  EXPECT_NE(text_digest(text + std::string(1, '\0')), text_digest(text));
  EXPECT_NE(text_digest(text.substr(1)), text_digest(text));
  EXPECT_NE(text_digest(""), text_digest(std::string(1, '\0')));
}

}  // namespace
}  // namespace tessaro
