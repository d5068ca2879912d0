/*
 * Checks the list of known projects and how changing it affects the grants. Adding needs an
 * existing grant and stores the text as given; removing drops that text, withdraws the file's
 * grant and then keeps only the folder grants that still hold a listed project. Tests inspect a
 * copy of the store taken under with_store and, in several places, the saved file parsed again, so
 * memory and disk are both covered.
 */
#include "grants/registry.hpp"

#include <gtest/gtest.h>

#include "grants/file_commands.hpp"
#include "grants/path_policy.hpp"
#include "grants/store_file.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

class RegistryTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
  }
  // Creates and grants the project but does not list it, so each test decides what is registered.
  fs::path project(const std::string& folder, const std::string& name) {
    const fs::path p = home_ / folder / name;
    write(p, "{}");
    grant_file(p);
    return p;
  }
};

TEST_F(RegistryTest, AddKeepsOneEntryPerTextAndNeedsAGrant) {
  const fs::path a = project("Films", "A.tessaro");
  ASSERT_TRUE(registry_add(vault(), a.string()));
  ASSERT_TRUE(registry_add(vault(), a.string()));
  fs::create_directory_symlink(home_ / "Films", home_ / "FilmsLink");
  // The same file through a link is a different text, so it becomes a second entry; entries are
  // not merged by resolved path.
  ASSERT_TRUE(registry_add(vault(), (home_ / "FilmsLink" / "A.tessaro").string()));
  EXPECT_EQ(registry_list(vault()),
            (std::vector<std::string>{a.string(), (home_ / "FilmsLink" / "A.tessaro").string()}));

  write(home_ / "Films" / "Unpicked.tessaro", "{}");
  auto refused = registry_add(vault(), (home_ / "Films" / "Unpicked.tessaro").string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), denied());
  EXPECT_EQ(registry_list(vault()).size(), 2u);
  // The refused project must be missing from the saved file too, and the order must match the one
  // in memory.
  EXPECT_EQ(parse_store(read(store_file()))->projects, registry_list(vault()));
}

TEST_F(RegistryTest, AddingAPickedProjectOutsideHomeIsAllowed) {
  const fs::path outside = root_ / "elsewhere" / "Out.tessaro";
  write(outside, "{}");
  grant_file(outside);
  ASSERT_TRUE(registry_add(vault(), outside.string()));
  // Listing needs only the grant, while reading also applies the home rule, so a listed project
  // can still be unreadable.
  EXPECT_EQ(read_text_file(vault(), outside.string()).error(),
            "Access denied: path is outside the home directory");
}

TEST_F(RegistryTest, RemovingPrunesFolderGrantsToThoseHoldingAProject) {
  const fs::path a = project("Films", "A.tessaro");
  const fs::path b = project("Films", "B.tessaro");
  fs::create_directories(home_ / "Exports");
  grant_folder(home_ / "Exports");
  ASSERT_TRUE(registry_add(vault(), a.string()));
  ASSERT_TRUE(registry_add(vault(), b.string()));
  const std::string backup = (home_ / "Films" / "A.2025-01-31T09-05-00.narrative.tessaro.bak");
  write(backup, "");
  // Films can be listed before the removal, so the checks below show what the removal itself
  // changed.
  ASSERT_TRUE(list_directory(vault(), (home_ / "Films").string()));

  ASSERT_TRUE(registry_remove(vault(), a.string()));
  Store s = vault().with_store([](const Store& st) { return st; });
  EXPECT_EQ(s.projects, std::vector<std::string>{b.string()});
  EXPECT_EQ(s.shallow, PathSet{home_ / "Films"});  // B is still there
  EXPECT_TRUE(s.trees.empty());                    // the export folder holds no project
  EXPECT_FALSE(s.files.contains(a));
  EXPECT_EQ(s.stems, StringSet{(home_ / "Films" / "B.").string()});
  // The backup is still on disk, but its stem "A." went with the project.
  EXPECT_EQ(read_text_file(vault(), backup).error(), denied());
  auto listed = list_directory(vault(), (home_ / "Films").string());
  ASSERT_TRUE(listed);
  // A.tessaro was not deleted either; it is left out because it is no longer granted.
  EXPECT_EQ(*listed, std::vector<std::string>{b.string()});

  // With the last project gone, no folder holds a listed project, so the shallow grant on Films
  // goes as well.
  ASSERT_TRUE(registry_remove(vault(), b.string()));
  s = vault().with_store([](const Store& st) { return st; });
  EXPECT_TRUE(s.projects.empty());
  EXPECT_TRUE(s.shallow.empty());
  EXPECT_TRUE(s.files.empty());
  EXPECT_EQ(parse_store(read(store_file()))->shallow.size(), 0u);
}

TEST_F(RegistryTest, RemovingAnUnlistedPathStillPrunesAndWrites) {
  fs::create_directories(home_ / "Media");
  grant_folder(home_ / "Media");
  // With the saved file gone, finding it again below proves that the call wrote the store.
  fs::remove(store_file());
  ASSERT_TRUE(registry_remove(vault(), (home_ / "nothing.tessaro").string()));
  EXPECT_TRUE(vault().with_store([](const Store& s) { return s.trees.empty(); }));
  EXPECT_TRUE(fs::exists(store_file()));
}

TEST_F(RegistryTest, RemovalMatchesTheTextExactly) {
  const fs::path a = project("Films", "A.tessaro");
  ASSERT_TRUE(registry_add(vault(), a.string()));
  // The extra "." names the same file in a different text. The list compares text and finds
  // nothing, but the grant is looked up by resolved path and is withdrawn.
  ASSERT_TRUE(registry_remove(vault(), (home_ / "Films" / "." / "A.tessaro").string()));
  // The entry stays (different text) and keeps its folder; its file grant is withdrawn.
  Store s = vault().with_store([](const Store& st) { return st; });
  EXPECT_EQ(s.projects, std::vector<std::string>{a.string()});
  EXPECT_EQ(s.shallow, PathSet{home_ / "Films"});
  EXPECT_FALSE(s.files.contains(a));
}

}  // namespace
}  // namespace tessaro::testing
