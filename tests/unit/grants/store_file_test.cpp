/*
 * Checks the JSON text of the grant store in both directions, then how picks fill a Store and how
 * older stores are brought to version 3. Reading is strict about types, repeated keys and depth
 * but lenient about absent and unknown keys. An absent version reads as 0, which is the value that
 * makes migrate_store rebuild the most.
 */
#include "grants/store_file.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "grants/grant_rules.hpp"

namespace tessaro {
namespace {

using std::filesystem::path;

TEST(StoreFile, WritesKeysInOrderWithTwoSpacesAndNoTrailingNewline) {
  Store s;
  // Projects are written in the order given, b before a. The same two paths in files come out
  // sorted.
  s.projects = {"/h/b.tessaro", "/h/a.tessaro"};
  // Paths sort by component, so "/h/a/b" precedes "/h/a-b" because "a" is less than "a-b".
  // Compared as plain text the order would be reversed, since '-' comes before '/'. Stems do sort
  // as plain text, which puts "B" before "a".
  s.trees = {"/h/a-b", "/h/a/b"};
  s.files = {"/h/b.tessaro", "/h/a.tessaro"};
  s.stems = {"b", "B", "a"};
  s.has_keys = true;
  s.version = 3;
  auto text = serialize_store(s);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text,
            "{\n"
            "  \"projects\": [\n    \"/h/b.tessaro\",\n    \"/h/a.tessaro\"\n  ],\n"
            "  \"trees\": [\n    \"/h/a/b\",\n    \"/h/a-b\"\n  ],\n"
            "  \"shallow\": [],\n"
            "  \"files\": [\n    \"/h/a.tessaro\",\n    \"/h/b.tessaro\"\n  ],\n"
            "  \"stems\": [\n    \"B\",\n    \"a\",\n    \"b\"\n  ],\n"
            "  \"read_only\": [],\n"
            "  \"read_only_stems\": [],\n"
            "  \"has_keys\": true,\n"
            "  \"version\": 3\n"
            "}");
}

TEST(StoreFile, RoundTripsAndKeepsNonAsciiAsUtf8) {
  Store s;
  s.projects = {"/h/Fiction/\xC3\xA9t\xC3\xA9.tessaro"};
  s.shallow = {"/h/Fiction"};
  s.read_only = {"/h/x \"quoted\".wav"};
  s.read_only_stems = {"/h/x."};
  s.version = 7;
  auto text = serialize_store(s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\xC3\xA9t\xC3\xA9"), std::string::npos);
  auto back = parse_store(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->projects, s.projects);
  EXPECT_EQ(back->shallow, s.shallow);
  EXPECT_EQ(back->read_only, s.read_only);
  EXPECT_EQ(back->read_only_stems, s.read_only_stems);
  // A version above the 3 that migration produces is read back unchanged, neither refused nor
  // lowered.
  EXPECT_EQ(back->version, 7u);
  EXPECT_FALSE(back->has_keys);
}

TEST(StoreFile, PathThatIsNotUtf8CannotBeWritten) {
  Store s;
  // One bad path fails the whole store, and does so as an error result instead of an exception.
  s.files = {"/h/\xFF.txt"};
  auto text = serialize_store(s);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "path contains invalid UTF-8 characters");
}

TEST(StoreFile, EveryKeyIsOptionalAndUnknownKeysAreIgnored) {
  auto s = parse_store(R"({"projects": ["/h/a.tessaro"], "later": {"x": 1}})");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->projects, std::vector<std::string>{"/h/a.tessaro"});
  EXPECT_TRUE(s->trees.empty());
  EXPECT_FALSE(s->has_keys);
  EXPECT_EQ(s->version, 0u);
  auto empty = parse_store("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->version, 0u);
}

TEST(StoreFile, SetsDropRepeatedEntries) {
  // "/h//a/" counts as the same path as "/h/a" in spite of its doubled and trailing slashes, so
  // three entries leave two.
  auto s = parse_store(R"({"files": ["/h/a", "/h//a/", "/h/b"], "stems": ["x", "x"]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->files.size(), 2u);
  EXPECT_EQ(s->stems.size(), 1u);
}

TEST(StoreFile, UnreadableTexts) {
  // Being optional does not make a key loose: null is not taken for absent, and 3.0 is not taken
  // for 3. 4294967296 is one more than 32 bits can hold, while 4294967295 is accepted further
  // down.
  for (const char* text : {
           "",
           "not json",
           "[]",
           "null",
           R"({"version": 3, "version": 3})",
           R"({"projects": [], "trees": [], "projects": []})",
           R"({"later": {"a": 1, "a": 2}})",  // a repeated key anywhere counts
           R"({"later": [{"a": 1}, {"b": {"c": 1, "c": 1}}]})",
           R"({"projects": "/h/a"})",
           R"({"projects": [1]})",
           R"({"trees": null})",
           R"({"has_keys": 1})",
           R"({"version": -1})",
           R"({"version": 3.0})",
           R"({"version": 4294967296})",
           "{\"projects\": [\"\xFF\"]}",
           R"({"version": 3} x)",
       }) {
    EXPECT_FALSE(parse_store(text)) << text;
  }
  // What the parser found wrong is named; the caller logs it.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // The depth limit applies under ignored keys too. The run of 200,000 open brackets never closes,
  // yet depth is reported and not the syntax error, so the limit has to act during parsing.
  const struct {
    std::string text;
    std::string message;
  } named[] = {
      {R"({"later": {"a": 1, "a": 2}})", "duplicate key \"a\""},
      {"{\"projects\": [], \"later\": " + deep + "}", "nesting deeper than 64 levels"},
      {std::string(200'000, '['), "nesting deeper than 64 levels"},
      {"[",
       "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const auto& c : named) {
    auto s = parse_store(c.text);
    // Cut to 40 characters because some of these texts are 200,000 long.
    ASSERT_FALSE(s) << c.text.substr(0, 40);
    EXPECT_EQ(s.error(), c.message);
  }
  // The same key in sibling objects is fine.
  EXPECT_TRUE(parse_store(R"({"later": [{"a": 1}, {"a": 2}], "version": 4294967295})"));
}

TEST(GrantRules, WhatEachPickAdds) {
  const FolderRules home = folder_rules_for(FolderRulesOs::macos, "/h", std::nullopt, {});
  Store s;
  // The third argument tells a folder from a file, the last marks the pick read-only. Each folder
  // here lands in exactly one set: trees, shallow or files.
  grant_store(s, "/h/Films", true, home, false);
  grant_store(s, "/h/Movies", true, home, false);
  grant_store(s, "/h", true, home, false);
  grant_store(s, "/h/Library/Stuff", true, home, false);
  grant_store(s, "/elsewhere", true, home, false);
  EXPECT_EQ(s.trees, PathSet{"/h/Films"});
  EXPECT_EQ(s.shallow, PathSet{"/h/Movies"});
  EXPECT_EQ(s.files, (PathSet{"/h", "/h/Library/Stuff", "/elsewhere"}));

  Store f;
  // Picking a project file adds the file, its backup stem and a listing of its folder.
  grant_store(f, "/h/Films/River.tessaro", false, home, false);
  grant_store(f, "/h/Movies/Sea.tessaro", false, home, false);
  grant_store(f, "/h/Top.tessaro", false, home, false);  // home is not granted as a folder
  grant_store(f, "/h/Films/interview.wav", false, home, true);
  EXPECT_EQ(f.files, (PathSet{"/h/Films/River.tessaro", "/h/Movies/Sea.tessaro", "/h/Top.tessaro",
                              "/h/Films/interview.wav"}));
  EXPECT_EQ(f.stems, (StringSet{"/h/Films/River.", "/h/Movies/Sea.", "/h/Top."}));
  // Four picks leave two folders: "/h/Films" comes from two of them, and home is left out.
  EXPECT_EQ(f.shallow, (PathSet{"/h/Films", "/h/Movies"}));
  EXPECT_EQ(f.read_only, PathSet{"/h/Films/interview.wav"});
  EXPECT_TRUE(f.read_only_stems.empty());
}

TEST(Migration, VersionZeroRebuildsFromProjects) {
  // The version is left at its default, which migration treats as zero.
  Store s;
  s.projects = {"/h/Films/River.tessaro"};
  s.trees = {"/h/Old"};
  s.stems = {"/h/Stale."};
  s.read_only_stems = {"/h/Gone."};
  s.read_only = {"/h/Media/a.wav"};
  s.shallow = {"/h/Media", "/h/Keep"};
  // Trees and both kinds of stems are thrown away, then stems, files and listings are derived
  // again from the projects. "/h/Media", the folder of the read-only file, loses its listing,
  // while the unrelated "/h/Keep" stays.
  migrate_store(s, folder_rules_for(FolderRulesOs::macos, "/h", std::nullopt, {}));
  EXPECT_TRUE(s.trees.empty());
  EXPECT_EQ(s.stems, StringSet{"/h/Films/River."});
  EXPECT_TRUE(s.read_only_stems.empty());
  EXPECT_EQ(s.read_only, PathSet{"/h/Media/a.wav"});
  EXPECT_EQ(s.shallow, (PathSet{"/h/Films", "/h/Keep"}));
  EXPECT_TRUE(s.files.contains("/h/Films/River.tessaro"));
  EXPECT_EQ(s.version, 3u);
}

TEST(Migration, VersionOneKeepsTrees) {
  Store s;
  s.version = 1;
  s.trees = {"/h/Old"};
  migrate_store(s, folder_rules_for(FolderRulesOs::macos, "/h", std::nullopt, {}));
  // From version 1 on, stored trees survive; a version 0 store loses them.
  EXPECT_EQ(s.trees, PathSet{"/h/Old"});
  EXPECT_EQ(s.version, 3u);
}

}  // namespace
}  // namespace tessaro
