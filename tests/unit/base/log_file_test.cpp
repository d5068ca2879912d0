// The log on disk: secrets masked before a line is written, the file turned over at its limit
// with the last lines still readable across both files, and std::cerr's lines reaching it.
#include "base/log_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

TEST(RedactSecrets, MasksWhatLooksLikeAKeyAndNothingElse) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"[anthropic] API test failed: invalid x-api-key sk-ant-api03-abcDEF123",
       "[anthropic] API test failed: invalid x-api-key [redacted]"},
      {"Incorrect API key provided: sk-proj-AbC123xyz. (401)",
       "Incorrect API key provided: [redacted] (401)"},
      {"GET /v1/models?key=AIzaSyA1b2C3d4E5 failed", "GET /v1/models?key=[redacted] failed"},
      {"Authorization: Bearer eyJhbGciOi.payload", "Authorization: Bearer [redacted]"},
      {"the key AIzaSyA1b2C3d4E5f6 was refused", "the key [redacted] was refused"},
      // Words that merely contain a prefix, and prefixes too short to be a key, stay.
      {"[export] task-list sk-1 and desk-lamp", "[export] task-list sk-1 and desk-lamp"},
      {"[ffmpeg] exit 1: Invalid data found", "[ffmpeg] exit 1: Invalid data found"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaro-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = fs::path(pattern) / "logs";  // made by the first line
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_.parent_path(), ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The lines without their time stamps.
  static std::vector<std::string> texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  fs::path folder_;
};

TEST_F(LogFileTest, StampsEachLineAndMasksKeys) {
  LogFile log(folder_);
  log.append("[ai] first\n\n[ai] second with sk-ant-0123456789\r\n");
  const std::string text = read(log.current_path());
  EXPECT_EQ(text.find("sk-ant-0123456789"), std::string::npos);
  EXPECT_EQ(texts(log.last_lines(10)),
            (std::vector<std::string>{"[ai] first", "[ai] second with [redacted]"}));
  EXPECT_EQ(text.substr(0, 2), "20");
  EXPECT_EQ(text[text.find(' ') - 1], 'Z');
}

TEST_F(LogFileTest, TurnsOverAtItsLimitAndReadsTheLastLinesAcrossBothFiles) {
  LogFile log(folder_, 200);
  for (int i = 0; i < 30; ++i) log.append("[test] line " + std::to_string(i));
  EXPECT_TRUE(fs::exists(log.previous_path()));
  EXPECT_LE(fs::file_size(log.current_path()), 200u);
  EXPECT_LE(fs::file_size(log.previous_path()), 200u);
  const auto last = texts(log.last_lines(3));
  EXPECT_EQ(last, (std::vector<std::string>{"[test] line 27", "[test] line 28", "[test] line 29"}));
  // More asked than kept: every line of both files, oldest first, ending with the newest.
  const auto all = texts(log.last_lines(1000));
  ASSERT_GT(all.size(), 3u);
  EXPECT_LT(all.size(), 30u);
  EXPECT_EQ(all.back(), "[test] line 29");
}

TEST_F(LogFileTest, AnEmptyLogHasNoLines) {
  LogFile log(folder_);
  EXPECT_TRUE(log.last_lines(200).empty());
}

TEST_F(LogFileTest, ItsFolderIsTheOwnersAlone) {
  LogFile log(folder_);
  log.append("[app] started");
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(LogFileWithoutFolder, KeepsNothingAndWritesNowhere) {
  const auto before = fs::current_path();
  LogFile log{fs::path()};
  log.append("[app] started");
  EXPECT_TRUE(log.last_lines(10).empty());
  EXPECT_FALSE(fs::exists(before / "tessaro.log"));
}

TEST_F(LogFileTest, TheTeeWritesFinishedLinesThroughAndToTheLog) {
  LogFile log(folder_);
  std::stringstream terminal;
  {
    LogTeeBuffer tee(terminal.rdbuf(), log);
    std::ostream err(&tee);
    err << "[ffmpeg] exit " << 1 << "\n[media] half";
    EXPECT_EQ(texts(log.last_lines(5)), (std::vector<std::string>{"[ffmpeg] exit 1"}));
    err << " a line\n" << std::flush;
  }
  EXPECT_EQ(terminal.str(), "[ffmpeg] exit 1\n[media] half a line\n");
  EXPECT_EQ(texts(log.last_lines(5)),
            (std::vector<std::string>{"[ffmpeg] exit 1", "[media] half a line"}));
}

}  // namespace
}  // namespace tessaro
