/*
 * Checks that a project summary is answered from the cache only while its file is unchanged, that
 * the cache keeps to its limits, and that refusals read like those of a whole read. The fixture
 * grants a folder with a copy of the river project, and the tests call read_project_summary with a
 * SummaryCache on a JSON file below the test root. A cached answer and a fresh one would look
 * alike, so a test plants another name in that JSON and builds a new SummaryCache: the name that
 * comes back tells which way was taken.
 */
#include "grants/summary_read.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "grants/file_commands.hpp"
#include "grants/file_limits.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

std::string river_text() {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/projects/river.tessaro", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SummaryReadTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    films_ = home_ / "Films";
    project_ = films_ / "River.tessaro";
    write(project_, river_text());
    grant_folder(films_);
  }

  fs::path cache_file() const { return root_ / "state" / "project_summaries.json"; }

  // The name the summary gives, or the refusal.
  std::string name_of(const fs::path& path, SummaryCache& cache) {
    // Two layers come off here: the outer result fails on a refusal, the inner optional is empty
    // for a file with nothing but whitespace. Folding them into one string lets one comparison
    // tell the outcomes apart.
    auto summary = read_project_summary(vault(), path.string(), cache);
    if (!summary) return "refused: " + summary.error();
    if (!*summary) return "blank";
    return (**summary)["name"].is_string() ? (**summary)["name"].get<std::string>() : "null";
  }

  // Plants another name in the cache file's entries, so an answer from the cache shows it.
  void plant_name_in_cache(const std::string& name) {
    Json doc = Json::parse(read(cache_file()));
    // By reference, or the edits would miss doc. The identity stored beside the summary stays as
    // it was, so an unchanged file still matches its entry.
    for (Json& entry : doc["entries"]) entry["summary"]["name"] = name;
    write(cache_file(), doc.dump());
  }

  static void set_times(const fs::path& path, const struct stat& like) {
    // Access and modification time can be copied, but the kernel sets the status-change time to
    // now as utimensat runs, so a copied stamp still leaves a trace.
    const struct timespec times[2] = {like.st_atim, like.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  fs::path films_;
  fs::path project_;
};

TEST_F(SummaryReadTest, AnUnchangedFileIsAnsweredFromTheCacheAndAChangedOneIsReadAgain) {
  {
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "Die Flut — Río");
  }
  // A new start reads the cache file: the planted name shows the file was not read.
  plant_name_in_cache("From the cache");
  {
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "From the cache");
  }

  struct stat before {};
  ASSERT_EQ(::stat(project_.c_str(), &before), 0);
  // Rewritten in place to the same size, its modification time put back: still a change.
  std::string text = river_text();
  const auto at = text.find("Die Flut");
  text.replace(at, 8, "Der Fluß");
  ASSERT_EQ(text.size(), river_text().size() + 1);  // ß is two bytes
  text.erase(text.find("Río") - 1, 1);              // keep the size: one space less
  ASSERT_EQ(text.size(), river_text().size());
  write(project_, text);
  set_times(project_, before);
  struct stat rewritten {};
  ASSERT_EQ(::stat(project_.c_str(), &rewritten), 0);
  // Size, inode and modification time now match the cached state, so a cache that compared only
  // these would answer with the planted name.
  ASSERT_EQ(rewritten.st_ino, before.st_ino);
  ASSERT_EQ(rewritten.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  {
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "Der Fluß —Río");
  }

  // Only touched: its times changed, so it is read again.
  plant_name_in_cache("From the cache");
  // UTIME_NOW in the nanoseconds field makes the kernel use the current time and ignore the
  // seconds. The bytes stay the same, yet the planted name must not come back.
  const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ASSERT_EQ(::utimensat(AT_FDCWD, project_.c_str(), now, 0), 0);
  {
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "Der Fluß —Río");
  }

  // Replaced by another file of the same size and times: another inode, read again.
  plant_name_in_cache("From the cache");
  // Taken afresh, since the touch above changed the times. They go onto the other file before the
  // rename, which then puts a new inode under the old path.
  ASSERT_EQ(::stat(project_.c_str(), &before), 0);
  const fs::path other = films_ / "other.tmp";
  write(other, river_text());
  set_times(other, before);
  fs::rename(other, project_);
  {
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "Die Flut — Río");
  }
}

TEST_F(SummaryReadTest, ADamagedCacheFileIsIgnoredAndWrittenAfresh) {
  for (const char* damage :
       {"{\"version\": 1, \"entries\": [", "[]", "{\"version\": 99}",
        "{\"version\":1,\"entries\":[{\"file\":{\"device\":-1},\"summary\":{}}]}"}) {
    write(cache_file(), damage);
    SummaryCache cache(cache_file());
    EXPECT_EQ(name_of(project_, cache), "Die Flut — Río") << damage;
    Json written = Json::parse(read(cache_file()));
    // Exactly one: an entry carried over from the last damaged sample would make it two.
    ASSERT_EQ(written["entries"].size(), 1u) << damage;
    EXPECT_EQ(written["entries"][0]["summary"]["name"], "Die Flut — Río");
  }
}

TEST_F(SummaryReadTest, TheCacheKeepsOnlyTheNewestEntries) {
  SummaryCache cache(cache_file(), 2);
  std::vector<fs::path> files;
  for (const char* name : {"A", "B", "C"}) {
    files.push_back(films_ / (std::string(name) + ".tessaro"));
    write(files.back(), std::string("{\"name\":\"") + name + "\"}");
    EXPECT_EQ(name_of(files.back(), cache), name);
  }
  // The cache object is still alive, so this also shows that the file is written as summaries come
  // in, not when the cache is destroyed.
  EXPECT_EQ(Json::parse(read(cache_file()))["entries"].size(), 2u);
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  EXPECT_FALSE(cache.find(identity_of(st)));
  ASSERT_EQ(::stat(files[2].c_str(), &st), 0);
  EXPECT_TRUE(cache.find(identity_of(st)));
}

TEST_F(SummaryReadTest, TheCacheStaysWithinItsByteBudget) {
  // 256 entries are out of reach here, so the 1200 bytes decide: two summaries of 560 make 1120
  // and fit, a third would make 1680, so A goes.
  SummaryCache cache(cache_file(), 256, 1200);
  // Each summary is some 560 bytes with its 400-character first line; the rest is not kept.
  auto project = [&](const char* name, std::size_t line) {
    const fs::path path = films_ / (std::string(name) + ".tessaro");
    // The doubled backslash writes a JSON newline escape, so the description parses to a first
    // line of the given length and a second of 5000 characters that the summary drops.
    write(path, std::string("{\"name\":\"") + name + "\",\"context\":{\"description\":\"" +
                    std::string(line, 'd') + "\\n" + std::string(5000, 'x') + "\"}}");
    EXPECT_EQ(name_of(path, cache), name);
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return identity_of(st);
  };
  const FileIdentity a = project("A", 400);
  const FileIdentity b = project("B", 400);
  EXPECT_TRUE(cache.find(a));
  const FileIdentity c = project("C", 400);
  EXPECT_FALSE(cache.find(a));
  EXPECT_TRUE(cache.find(b));
  EXPECT_TRUE(cache.find(c));
  // Larger than the whole budget: answered, not kept, and nothing else leaves for it.
  const FileIdentity d = project("D", 2000);
  EXPECT_FALSE(cache.find(d));
  EXPECT_TRUE(cache.find(b));
  EXPECT_TRUE(cache.find(c));
  EXPECT_LT(fs::file_size(cache_file()), 1600u);
}

TEST_F(SummaryReadTest, RefusesInTheWordsOfAWholeRead) {
  fs::create_directories(films_ / "folder.tessaro");
  write(films_ / "latin1.tessaro", "{\"name\":\"caf\xE9\"}");
  write(films_ / "huge.tessaro", "");
  fs::resize_file(films_ / "huge.tessaro", kProjectLimitBytes + 1);  // sparse
  write(films_ / "notes.txt", "");
  fs::resize_file(films_ / "notes.txt", kTextLimitBytes + 1);
  // The refusal expected for this link names 128 MB, not 2048: the limit follows the file the link
  // leads to, not the .tessaro name that was asked for.
  fs::create_symlink(films_ / "notes.txt", films_ / "notes.tessaro");
  // With no writer, a plain open for reading would block here; both readers must refuse instead.
  ASSERT_EQ(::mkfifo((films_ / "pipe.tessaro").c_str(), 0600), 0);
  write(home_ / "Elsewhere" / "x.tessaro", "{}");
  const std::string limit_note =
      " If this is a real project file, something has gone wrong with it.";
  const std::pair<fs::path, std::string> cases[] = {
      {films_ / "Gone.tessaro", "Path validation failed: No such file or directory"},
      {home_ / "Elsewhere" / "x.tessaro", ""},
      {films_ / "folder.tessaro", "Failed to read file: Is a directory"},
      {films_ / "pipe.tessaro", "Failed to read file: not a regular file"},
      {films_ / "latin1.tessaro", "Failed to read file: stream did not contain valid UTF-8"},
      {films_ / "huge.tessaro", "Refusing to read 2048 MB: the limit is 2048 MB." + limit_note},
      {films_ / "notes.tessaro", "Refusing to read 128 MB: the limit is 128 MB." + limit_note},
  };
  SummaryCache cache(cache_file());
  for (const auto& [path, expected] : cases) {
    auto whole = read_text_file(vault(), path.string());
    ASSERT_FALSE(whole) << path;
    auto summary = read_project_summary(vault(), path.string(), cache);
    ASSERT_FALSE(summary) << path;
    EXPECT_EQ(summary.error(), whole.error()) << path;
    if (!expected.empty()) {
      EXPECT_EQ(summary.error(), expected) << path;
    }
  }
  // Read, but no project: the summary's own words.
  write(films_ / "garbled.tessaro", "{\"name\": \"River\", \"transcripts\": [{\"words\": [");
  // The brackets balance, so this is well-formed JSON and its depth alone is refused: 200 arrays
  // inside an object, against 64 levels.
  write(films_ / "deep.tessaro", "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}");
  write(films_ / "list.tessaro", "[]");
  write(films_ / "blank.tessaro", " \n");
  EXPECT_EQ(name_of(films_ / "garbled.tessaro", cache)
                .rfind("refused: The project file does not parse: ", 0),
            0u);
  EXPECT_EQ(name_of(films_ / "deep.tessaro", cache),
            "refused: The project file does not parse: nesting deeper than 64 levels");
  EXPECT_EQ(name_of(films_ / "list.tessaro", cache),
            "refused: The project file does not hold a project");
  // Whitespace alone is a success with no summary, and like the refusals it must not create the
  // cache file.
  EXPECT_EQ(name_of(films_ / "blank.tessaro", cache), "blank");
  // No refusal is kept: the cache holds nothing.
  EXPECT_FALSE(fs::exists(cache_file()));
}

}  // namespace
}  // namespace tessaro::testing
