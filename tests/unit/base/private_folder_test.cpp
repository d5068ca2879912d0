// The application's data folders are made for this user alone; folders already there are left
// as they are.
#include "base/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class PrivateFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("private-folders-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PrivateFolders, EveryFolderMadeIsForThisUserAloneAndTheOthersKeepTheirs) {
  const mode_t umask_before = ::umask(0);
  std::error_code ec;
  create_private_folders(root_ / "share" / "app" / "state", ec);
  ::umask(umask_before);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(mode_of(root_), 0755u);
  for (const fs::path& made :
       {root_ / "share", root_ / "share" / "app", root_ / "share" / "app" / "state"}) {
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }

  // Already there: nothing changes and nothing fails.
  fs::create_directories(root_ / "open");
  fs::permissions(root_ / "open", fs::perms(0755));
  create_private_folders(root_ / "open", ec);
  EXPECT_FALSE(ec);
  EXPECT_EQ(mode_of(root_ / "open"), 0755u);
}

TEST_F(PrivateFolders, AFileInTheWayIsAnError) {
  std::ofstream(root_ / "file") << "x";
  std::error_code ec;
  create_private_folders(root_ / "file", ec);
  EXPECT_TRUE(ec);
  create_private_folders(root_ / "file" / "below", ec);
  EXPECT_TRUE(ec);
}

}  // namespace
}  // namespace tessaro
