// A save on a full disk fails with the system's message and changes nothing: the file keeps
// its earlier bytes and no temporary file is left. Once space returns the same save lands whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "grants/file_commands.hpp"
#include "grants_fixture.hpp"
#include "small_disk.hpp"

namespace tessaro::testing {
namespace {

class FullDiskTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    disk_ = std::make_unique<SmallDisk>(home_ / "Films", 1024 * 1024);
    if (!disk_->mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk_->why_not();
  }
  void TearDown() override {
    disk_.reset();
    GrantsTest::TearDown();
  }

  // Every name in the folder but the filler's.
  std::vector<std::string> names_in(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().filename() != "filler") names.push_back(e.path().filename().string());
    }
    return names;
  }

  std::unique_ptr<SmallDisk> disk_;
};

// Text that differs along its whole length from the one before, as a rewritten project does.
std::string project_text(char seed, std::size_t size) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += "{\"word\": \"" + std::string(1, static_cast<char>(seed + i % 7)) + std::to_string(i) +
            "\"},\n";
  }
  text.resize(size);
  return text;
}

TEST_F(FullDiskTest, AFailedSaveKeepsTheEarlierBytesAndLeavesNoTemporary) {
  const fs::path target = home_ / "Films" / "River.tessaro";
  grant_file(target);
  using Writer = std::function<Status(const std::string&)>;
  const struct {
    const char* how;
    Writer write;
    const char* message;
  } writers[] = {
      {"atomic writer", [&](const std::string& t) { return write_file_atomically(target, t); },
       "No space left on device"},
      {"write_text_file",
       [&](const std::string& t) { return write_text_file(vault(), target.string(), t); },
       "Failed to write file: No space left on device"},
  };
  // Nothing free at all, and room for part of the text (the write stops part way).
  const struct {
    const char* what;
    std::size_t spare;
  } disks[] = {{"no byte free", 0}, {"part of the text fits", 64 * 1024}};

  for (const auto& writer : writers) {
    for (const auto& disk : disks) {
      SCOPED_TRACE(std::string(writer.how) + ", " + disk.what);
      const std::string earlier = project_text('a', 200 * 1024);
      const std::string next = project_text('k', 300 * 1024);
      ASSERT_TRUE(writer.write(earlier));
      disk_->fill(disk.spare);

      const Status refused = writer.write(next);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error(), writer.message);
      EXPECT_EQ(read(target), earlier);
      EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"River.tessaro"});

      disk_->free();
      const Status written = writer.write(next);
      ASSERT_TRUE(written) << written.error();
      EXPECT_EQ(read(target), next);
      EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"River.tessaro"});
    }
  }
}

}  // namespace
}  // namespace tessaro::testing
