/*
 * Tests the hand-over of a verified download to the system's opener. A path is put into a
 * PendingOpen, and open_downloaded_update takes it out, checks the file and passes a file URI to
 * the opener. A path is good for one try, and a later put replaces an earlier one. A recording
 * opener takes the place of the real one, so nothing is launched.
 */
#include "update/open_update.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Notes each URI before it reports a failure, so opened lists failed tries too. While failure is
// unset, each call succeeds.
class RecordingOpener : public platform::Opener {
 public:
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    if (failure) return fail(*failure);
    return ok();
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

class OpenDownloadedUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps the tests of this fixture out of
    // each other's files.
    folder = fs::temp_directory_path() /
             ("tessaro-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    image = folder / "Tessaro_1.2.3.dmg";
    std::ofstream(image) << "image";
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder, image;
  PendingOpen pending;
  RecordingOpener opener;
};

TEST_F(OpenDownloadedUpdate, OpensOnceThenNothingIsWaiting) {
  pending.put(image);
  ASSERT_TRUE(open_downloaded_update(pending, opener));
  ASSERT_EQ(opener.opened.size(), 1u);
  // Plain joining gives the right URI only while the path needs no percent-encoding, which
  // file_uri would otherwise apply.
  EXPECT_EQ(opener.opened[0], "file://" + image.string());
  auto second = open_downloaded_update(pending, opener);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "No verified download is waiting to be opened");
  EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(OpenDownloadedUpdate, AFailedOpenStillConsumesThePath) {
  pending.put(image);
  opener.failure = "no application for this type";
  EXPECT_EQ(open_downloaded_update(pending, opener).error(),
            "Failed to open the download: no application for this type");
  EXPECT_EQ(open_downloaded_update(pending, opener).error(),
            "No verified download is waiting to be opened");
}

TEST_F(OpenDownloadedUpdate, AMissingOrReplacedFileIsNotOpened) {
  const std::string gone = "The verified download is no longer where it was left";
  pending.put(image);
  fs::remove(image);
  EXPECT_EQ(open_downloaded_update(pending, opener).error(), gone);

  fs::create_directory(image);  // a folder now has the name
  // The path is put in again before each try, so the error comes from the file check and not from
  // an empty PendingOpen.
  pending.put(image);
  EXPECT_EQ(open_downloaded_update(pending, opener).error(), gone);
  fs::remove(image);

  std::ofstream(folder / "other") << "x";
  // The link points to an existing regular file, so a check that followed links would accept it.
  // The link itself has to be examined.
  fs::create_symlink(folder / "other", image);
  pending.put(image);
  EXPECT_EQ(open_downloaded_update(pending, opener).error(), gone);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(OpenDownloadedUpdate, LaterDownloadReplacesTheWaitingOne) {
  const fs::path newer = folder / "Tessaro_1.2.4.dmg";
  std::ofstream(newer) << "newer";
  pending.put(image);
  pending.put(newer);
  ASSERT_TRUE(open_downloaded_update(pending, opener));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"file://" + newer.string()});
}

TEST(PendingOpen, OnlyOneOfManyTakersGetsThePath) {
  PendingOpen pending;
  pending.put("/x/Tessaro_1.2.3.dmg");
  std::atomic<int> taken = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // The threads use pending and taken by reference, so they must be joined before either goes
    // out of scope.
    threads.emplace_back([&] {
      if (pending.take()) ++taken;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken, 1);
}

TEST(FileUri, PercentEncodesEverythingButUnreservedAndSlashes) {
  EXPECT_EQ(file_uri("/home/a b/Tessaro_1.2.3.dmg"), "file:///home/a%20b/Tessaro_1.2.3.dmg");
  // Encoding works byte by byte, so the two-byte character becomes %C3%A9. A literal "%" becomes
  // %25, or it would be read as the start of an escape.
  EXPECT_EQ(file_uri("/x/#?%\xc3\xa9"), "file:///x/%23%3F%25%C3%A9");
}

}  // namespace
}  // namespace tessaro
