/*
 * Pins how paths are compared, split and ordered as lists of components instead of as text, and
 * how invalid UTF-8 is replaced. Repeated separators, a trailing slash and "." make no difference
 * to a comparison, while ".." stays a component of its own.
 */
#include "grants/path_parts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessaro {
namespace {

using std::filesystem::path;

TEST(PathParts, StartsWithComparesWholeComponents) {
  EXPECT_TRUE(path_starts_with("/x/Films/a.tessaro", "/x/Films"));
  EXPECT_TRUE(path_starts_with("/x/Films", "/x/Films"));
  // /x/Fil is a prefix of the text but not of the components, so a folder does not cover a sibling
  // whose name merely starts the same way.
  EXPECT_FALSE(path_starts_with("/x/Films", "/x/Fil"));
  EXPECT_TRUE(path_starts_with("/x//Films/", "/x/Films"));
  EXPECT_TRUE(path_starts_with("/x/Films", "/x/./Films/"));
  EXPECT_FALSE(path_starts_with("/x", "/x/Films"));
  EXPECT_FALSE(path_starts_with("x/Films", "/x"));
  EXPECT_TRUE(path_starts_with("/anything", "/"));
}

TEST(PathParts, EqualityIgnoresRedundantSeparators) {
  EXPECT_TRUE(same_path("/h/a/", "/h//a"));
  EXPECT_FALSE(same_path("/h/a", "/h/a/b"));
  EXPECT_FALSE(same_path("/h/a/..", "/h"));  // ".." is not resolved lexically
}

TEST(PathParts, ParentAndLastName) {
  EXPECT_EQ(parent_of("/h/a.txt"), path("/h"));
  EXPECT_EQ(parent_of("/h"), path("/"));
  // The root and the empty path have no parent, but a bare name has the empty path as its parent,
  // so callers must tell nullopt from an empty result.
  EXPECT_EQ(parent_of("/"), std::nullopt);
  EXPECT_EQ(parent_of(""), std::nullopt);
  EXPECT_EQ(parent_of("a.txt"), path(""));
  EXPECT_EQ(parent_of("/h/a/"), path("/h"));
  EXPECT_EQ(last_name("/h/a.txt"), "a.txt");
  EXPECT_EQ(last_name("/h/a/"), "a");
  EXPECT_EQ(last_name("/"), std::nullopt);
  EXPECT_EQ(last_name("/h/.."), std::nullopt);
  EXPECT_EQ(last_name(""), std::nullopt);
}

TEST(PathParts, OrderIsComponentWiseThenBytewise) {
  // Bytewise on the whole text "/a-b" < "/a/b"; component-wise "a" < "a-b".
  std::vector<path> paths = {"/a-b", "/a/b", "/a", "/B", "/\xC3\xA9"};
  // Bytes have to compare as unsigned: 0xC3 then sorts after the ASCII letters, where a signed
  // char would put it first. Upper case comes before lower case for the same bytewise reason.
  std::sort(paths.begin(), paths.end(), PathLess{});
  EXPECT_EQ(paths, (std::vector<path>{"/B", "/a", "/a/b", "/a-b", "/\xC3\xA9"}));
}

TEST(PathParts, LossyUtf8ReplacesEachMaximalInvalidPart) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  for (const Case& c : std::vector<Case>{
           {"plain", "plain"},
           {"caf\xC3\xA9", "caf\xC3\xA9"},
           {"a\xFF"
            "b",
            "a" + r + "b"},
           {"\xE2\x82", r},  // truncated three-byte sequence: one mark
           {"\xE2\x82"
            "A",
            r + "A"},
           {"\xC0\xAF", r + r},          // overlong encoding
           {"\xED\xA0\x80", r + r + r},  // surrogate
           {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
           {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
       }) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
    // Text is valid exactly when the replacement leaves it unchanged, so both functions must agree
    // on what is ill-formed.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
}  // namespace tessaro
