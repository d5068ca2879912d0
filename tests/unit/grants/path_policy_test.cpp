#include "grants/path_policy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

using std::filesystem::path;

TEST(PathPolicy, TopLevelUserFolders) {
  for (const char* name :
       {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public", "Sites"}) {
    EXPECT_TRUE(is_top_level_user_folder(path("/h") / name, "/h")) << name;
  }
  EXPECT_TRUE(is_top_level_user_folder("/h/Movies/", "/h/"));
  EXPECT_FALSE(is_top_level_user_folder("/h/movies", "/h"));
  EXPECT_FALSE(is_top_level_user_folder("/h/Films", "/h"));
  EXPECT_FALSE(is_top_level_user_folder("/h/x/Movies", "/h"));
  EXPECT_FALSE(is_top_level_user_folder("/other/Movies", "/h"));
}

TEST(PathPolicy, TreeGrants) {
  EXPECT_TRUE(tree_grant_allowed("/h/Films", "/h"));
  EXPECT_TRUE(tree_grant_allowed("/h/Movies/River", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/h", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/h/", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/", "/"));
  EXPECT_FALSE(tree_grant_allowed("/h/Library", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/h/Library/Caches", "/h"));
  EXPECT_TRUE(tree_grant_allowed("/h/Libraryx", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/h/Movies", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/elsewhere/Films", "/h"));
  EXPECT_FALSE(tree_grant_allowed("/hh/Films", "/h"));
}

TEST(PathPolicy, BackupStem) {
  EXPECT_EQ(backup_stem("/h/Films/River.tessaro"), "/h/Films/River.");
  EXPECT_EQ(backup_stem("/h/Films/River.cut.tessaro"), "/h/Films/River.cut.");
  EXPECT_EQ(backup_stem("/h/Films/River"), "/h/Films/River.");
  EXPECT_EQ(backup_stem("/h/Films/.tessaro"), "/h/Films/.tessaro.");
  EXPECT_EQ(backup_stem("/h/\xFF/River.tessaro"), "/h/\xEF\xBF\xBD/River.");
  EXPECT_EQ(backup_stem("/h/Films/R\xFF.tessaro"), std::nullopt);
  EXPECT_EQ(backup_stem("/"), std::nullopt);
  EXPECT_EQ(backup_stem("/h/.."), std::nullopt);
}

TEST(PathPolicy, BackupTimestamp) {
  EXPECT_TRUE(is_backup_timestamp("2025-01-31T09-05-00"));
  EXPECT_TRUE(is_backup_timestamp("2025-99-99T99-99-99"));  // values are not range-tested
  for (const char* bad :
       {"2025-1-31T09-05-00", "2025-01-31T09-05-000", "2025-01-31t09-05-00", "2025-01-31T09:05:00",
        "2025/01-31T09-05-00", "202a-01-31T09-05-00", ""}) {
    EXPECT_FALSE(is_backup_timestamp(bad)) << bad;
  }
}

TEST(PathPolicy, StemAllowsOnlyWellFormedBackupNames) {
  const std::string stem = "/h/Films/River.";
  struct Case {
    const char* path;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.soundbites.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.transcription.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.cut.tessaro.bak", false},
           {"/h/Films/River.2025-1-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Films/River.extra.2025-01-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro.bak.x", false},
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro", false},
           {"/h/Films/River.tessaro", false},
           {"/h/Films/Rivers.2025-01-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Other/River.2025-01-31T09-05-00.narrative.tessaro.bak", false},
       }) {
    EXPECT_EQ(stem_allows(stem, c.path), c.allowed) << c.path;
  }
}

TEST(PathPolicy, DeniedText) {
  EXPECT_EQ(denied(),
            "Tessaro can only reach files you have opened or saved from inside it. Use Open or "
            "Save to choose this file and it will work.");
}

}  // namespace
}  // namespace tessaro
