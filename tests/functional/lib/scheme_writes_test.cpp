// A save made of ranges of the earlier file is only ever put together from the bytes the core
// wrote there itself, read through the grant checks.
#include "lib/scheme_writes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../grants/grants_fixture.hpp"
#include "../grants/small_disk.hpp"
#include "grants/file_commands.hpp"

namespace tessaro::testing {
namespace {

const std::string kStale(kStaleSpliceMessage);

class WrittenFilesTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    project_ = home_ / "Films" / "river.tessaro";
    write(project_, "");
    grant_file(project_);
  }

  // Writes `text` as a save over the scheme does, and remembers it.
  std::string save(const std::string& text) {
    EXPECT_TRUE(write_text_file(vault(), project_.string(), text));
    return files_.record(project_.string(), text.size(), text_digest(text));
  }

  WrittenFiles files_;
  fs::path project_;
};

TEST_F(WrittenFilesTest, PutsTheNewTextTogetherFromTheLastWrite) {
  const std::string first = save(R"({"name": "River", "words": [1, 2, 3]})");
  auto body = files_.splice(vault(), project_.string(), first, "c0,10 d5 c15,22", "Delta");
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, R"({"name": "Delta", "words": [1, 2, 3]})");

  // Once that is written, only its own name may be spliced from.
  const std::string second = save(*body);
  EXPECT_NE(second, first);
  auto old_name = files_.splice(vault(), project_.string(), first, "c0,1", "");
  ASSERT_FALSE(old_name);
  EXPECT_EQ(old_name.error(), kStale);
  EXPECT_TRUE(files_.splice(vault(), project_.string(), second, "c0,1", ""));
}

TEST_F(WrittenFilesTest, AFileChangedSinceIsStaleWhateverChangedIt) {
  const std::string text = R"({"name": "River"})";
  const std::string name = save(text);
  struct Change {
    const char* what;
    std::string bytes;
  };
  // Same size and different bytes, longer, shorter, gone.
  const Change changes[] = {
      {"same size", R"({"name": "Rover"})"},
      {"longer", text + "\n"},
      {"shorter", text.substr(1)},
  };
  for (const Change& change : changes) {
    write(project_, change.bytes);
    auto body = files_.splice(vault(), project_.string(), name, "c0,3", "");
    ASSERT_FALSE(body) << change.what;
    EXPECT_EQ(body.error(), kStale) << change.what;
  }
  fs::remove(project_);
  auto gone = files_.splice(vault(), project_.string(), name, "c0,3", "");
  ASSERT_FALSE(gone);
  // The file is put back as it was written: its ranges may be used again.
  write(project_, text);
  EXPECT_TRUE(files_.splice(vault(), project_.string(), name, "c0,3", ""));
}

TEST_F(WrittenFilesTest, OnlyAFileThisCoreWroteAndThePageMayReadIsUsed) {
  // A file never written here, though granted and readable.
  auto unknown = files_.splice(vault(), project_.string(), "1", "c0,0", "");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), kStale);

  // Remembered under its path, but its grant was taken back: the read's own refusal.
  const std::string name = save("text");
  ASSERT_TRUE(revoke_reachable_path(vault(), project_));
  auto revoked = files_.splice(vault(), project_.string(), name, "c0,4", "");
  ASSERT_FALSE(revoked);
  EXPECT_NE(revoked.error(), kStale);
  EXPECT_NE(revoked.error().find("Tessaro can only reach files"), std::string::npos)
      << revoked.error();
}

// A spliced save that meets a full disk fails as a whole one does and is not remembered: the
// file still holds the last write, so the next save may still copy from it, and lands whole.
TEST_F(WrittenFilesTest, ASpliceThatMeetsAFullDiskLeavesTheLastWriteToSpliceFrom) {
  SmallDisk disk(home_ / "Small disk", 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk.why_not();
  project_ = home_ / "Small disk" / "river.tessaro";
  grant_file(project_);
  const std::string words(200 * 1024, 'w');
  const std::string earlier = R"({"name": "River", "words": ")" + words + "\"}";
  const std::string next = R"({"name": "Delta", "words": ")" + words + "\"}";
  const std::string recipe = "c0,10 d5 c15," + std::to_string(earlier.size() - 15);
  const std::string name = save(earlier);

  disk.fill(64 * 1024);
  auto body = files_.splice(vault(), project_.string(), name, recipe, "Delta");
  ASSERT_TRUE(body) << body.error();
  ASSERT_EQ(*body, next);
  const Status refused = write_text_file(vault(), project_.string(), *body);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to write file: No space left on device");
  EXPECT_EQ(read(project_), earlier);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(project_.parent_path())) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "river.tessaro"}));

  disk.free();
  auto again = files_.splice(vault(), project_.string(), name, recipe, "Delta");
  ASSERT_TRUE(again) << again.error();
  const Status written = write_text_file(vault(), project_.string(), *again);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read(project_), next);
}

// How a save over the scheme writes a spliced body: out from the earlier file as the call runs.
Status write_spliced(const Vault& vault, const fs::path& path, SplicedBody& body) {
  return write_text_file_streamed(vault, path.string(), body.size(),
                                  [&body](int fd, std::string& refusal) {
                                    Status written = body.write_to(fd);
                                    refusal = body.refusal();
                                    return written;
                                  });
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WrittenFilesTest, ASplicedSaveIsWrittenFromTheEarlierFileInSteps) {
  // Several copy steps long, with characters of every width across their edges.
  std::string words;
  while (words.size() < 3 * 1024 * 1024 + 5)
    words += "Z\xC3\xBCrich \xE2\x80\x94 \xF0\x9F\x98\x80 ";
  const std::string earlier = R"({"name": "River", "words": ")" + words + "\"}";
  const std::string next = R"({"name": "Delta", "words": ")" + words + "\"}";
  const std::string recipe = "c0,10 d5 c15," + std::to_string(earlier.size() - 15);
  const std::string name = save(earlier);

  auto body = files_.open_splice(vault(), project_.string(), name, recipe, "Delta");
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ((*body)->size(), next.size());
  const Status written = write_spliced(vault(), project_, **body);
  ASSERT_TRUE(written) << written.error();
  EXPECT_TRUE(read(project_) == next);
  EXPECT_EQ((*body)->digest(), text_digest(next));
  EXPECT_EQ(entries_of(project_.parent_path()), std::vector<std::string>{"river.tessaro"});
}

TEST_F(WrittenFilesTest, ASplicedSaveLeavesTheFileWhenItChangesUnderItOrIsNoText) {
  const std::string earlier = "{\"name\": \"Z\xC3\xBCrich\"}";
  struct Case {
    const char* what;
    std::string recipe;
    std::string data;
    bool changed_under_it;
    std::string refusal;
  };
  const Case cases[] = {
      {"written in place by another program after the check", "c0,10 d5 c17,2", "Delta", true,
       kStale},
      {"a character cut by the steps", "c0,12 d2", "\"}", false,
       "Malformed command message: the body is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    const std::string name = save(earlier);
    auto body = files_.open_splice(vault(), project_.string(), name, c.recipe, c.data);
    ASSERT_TRUE(body) << c.what << ": " << body.error();
    std::string left = earlier;
    if (c.changed_under_it) {
      left = "{\"name\": \"Z\xC3\xBCrech\"}";
      std::ofstream(project_, std::ios::binary | std::ios::in | std::ios::out) << left;
    }
    const Status refused = write_spliced(vault(), project_, **body);
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error(), c.refusal) << c.what;
    EXPECT_EQ(read(project_), left) << c.what;
    EXPECT_EQ(entries_of(project_.parent_path()), std::vector<std::string>{"river.tessaro"})
        << c.what;
  }
}

}  // namespace
}  // namespace tessaro::testing
