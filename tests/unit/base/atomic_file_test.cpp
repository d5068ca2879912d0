// The temporaries that killed writers leave are removed by the next write of their target, and
// nothing else is: not a temporary a live writer holds, not another file's, not a look-alike.
#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaro-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path folder_;
};

TEST_F(AtomicFileTest, TheNextWriteRemovesOnlyItsOwnStaleTemporaries) {
  const fs::path target = folder_ / "River.tessaro";
  const std::string long_name(250, 'x');
  put(target, "earlier");
  put(folder_ / "elsewhere", "kept");
  const struct {
    const char* entry;
    bool removed;
  } cases[] = {
      {".River.tessaro.abcd1234.tmp", true},      {".River.tessaro.0000zzzz.tmp", true},
      {".River.tessaro.abc123.tmp", false},    // not a suffix the writer draws
      {".River.tessaro.ABCD1234.tmp", false},  // nor this
      {".River.tessaro.abcd1234.tmp.bak", false}, {"River.tessaro.abcd1234.tmp", false},
      {".Delta.tessaro.abcd1234.tmp", false},  // another file's
      {".River.tessaro.held0000.tmp", false},  // a live writer's (locked below)
      {".River.tessaro.link0000.tmp", false},  // a link, whatever it points at
      {".River.tessaro.fold0000.tmp", false},  // a folder
  };
  for (const auto& c : cases) put(folder_ / c.entry, "left by a writer");
  fs::remove(folder_ / ".River.tessaro.link0000.tmp");
  fs::create_symlink(folder_ / "elsewhere", folder_ / ".River.tessaro.link0000.tmp");
  fs::remove(folder_ / ".River.tessaro.fold0000.tmp");
  fs::create_directory(folder_ / ".River.tessaro.fold0000.tmp");
  const int held = ::open((folder_ / ".River.tessaro.held0000.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const Status written = write_file_atomically(target, "next");
  ::close(held);
  ASSERT_TRUE(written) << written.error();
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(folder_ / c.entry)), !c.removed) << c.entry;
  }
  EXPECT_TRUE(fs::exists(folder_ / "elsewhere"));

  // A name near the limit has a shortened temporary name; its stale ones are found all the same.
  const fs::path long_target = folder_ / long_name;
  const std::string stale = "." + long_name.substr(0, 241) + ".abcd1234.tmp";
  put(folder_ / stale, "left by a writer");
  ASSERT_TRUE(write_file_atomically(long_target, "long"));
  EXPECT_FALSE(fs::exists(folder_ / stale));
}

}  // namespace
}  // namespace tessaro
