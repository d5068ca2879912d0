/*
 * Checks how the vault loads, migrates, changes and saves its record of granted paths. A typical
 * test lays files in or beside the app data folder, calls open() and then looks at the store in
 * memory through with_store, at the store file through read or parse_store, or at both. Such files
 * must be in place before open(), since migration and the legacy import happen during the start.
 * Later tests grant and revoke on the open vault, also with a store file that cannot be written
 * and from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "grants/path_checks.hpp"
#include "grants/store_file.hpp"
#include "grants/vault.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

using VaultTest = GrantsTest;

// Compared byte for byte, so indentation, key order and the lack of a final newline count; a new
// store field or another format has to be carried over here.
constexpr const char* kEmptyStoreV3 =
    "{\n  \"projects\": [],\n  \"trees\": [],\n  \"shallow\": [],\n  \"files\": [],\n"
    "  \"stems\": [],\n  \"read_only\": [],\n  \"read_only_stems\": [],\n"
    "  \"has_keys\": false,\n  \"version\": 3\n}";

TEST_F(VaultTest, FirstStartWritesAnEmptyCurrentStore) {
  Vault& v = open();
  EXPECT_EQ(read(store_file()), kEmptyStoreV3);
  EXPECT_EQ(v.home(), home_);
  EXPECT_EQ(v.store_file(), store_file());
}

TEST_F(VaultTest, CurrentStoreIsNotRewrittenAtStart) {
  // Compact formatting and an unknown key: any rewrite would show.
  const std::string text = R"({"files":["/x"],"version":3,"later":1})";
  write(store_file(), text);
  Vault& v = open();
  EXPECT_EQ(read(store_file()), text);
  EXPECT_TRUE(v.with_store([](const Store& s) { return s.files.contains("/x"); }));
}

TEST_F(VaultTest, StoreWithOnlyProjectsIsMigrated) {
  const fs::path project = home_ / "Films" / "River.tessaro";
  write(project, "{}");
  // With no version in it, this store is migrated: the project becomes a file grant with its stem
  // and parent folder, and the listed tree is dropped.
  write(store_file(), "{\"projects\": [\"" + project.string() + "\"], \"trees\": [\"" +
                          (home_ / "Old").string() + "\"]}");
  Vault& v = open();
  const Store s = v.with_store([](const Store& st) { return st; });
  EXPECT_EQ(s.version, 3u);
  EXPECT_TRUE(s.trees.empty());
  EXPECT_EQ(s.files, PathSet{project});
  EXPECT_EQ(s.stems, StringSet{(home_ / "Films" / "River.").string()});
  EXPECT_EQ(s.shallow, PathSet{home_ / "Films"});
  auto on_disk = parse_store(read(store_file()));
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->version, 3u);
  EXPECT_EQ(on_disk->files, s.files);
}

TEST_F(VaultTest, DamagedStoreIsReplacedByTheLegacyImport) {
  const fs::path a = home_ / "Films" / "A.tessaro";
  const fs::path b = home_ / "Films" / "B.tessaro";
  write(a, "{}");
  write(b, "{}");
  write(store_file(), R"({"files": ["/lost"], "files": []})");  // repeated key
  // Inside the folder, and beside it with the folder's name as prefix.
  write(app_data_ / "registry.json",
        "{\"projectPaths\": [\"" + a.string() + "\", 7, \"" + a.string() + "\"]}");
  write(app_data_.parent_path() / "com.tessaro.editorregistry.json",
        "{\"projectPaths\": [\"" + b.string() + "\"]}");
  write(app_data_.parent_path() / "com.tessaro.editor.has-keys", "");
  Vault& v = open();
  const Store s = v.with_store([](const Store& st) { return st; });
  // The registry inside the folder comes first, then the one beside it. The first list held A, the
  // number 7 and A again: the number is skipped and the repeat dropped.
  EXPECT_EQ(s.projects, (std::vector<std::string>{a.string(), b.string()}));
  EXPECT_EQ(s.files, (PathSet{a, b}));
  EXPECT_FALSE(s.files.contains("/lost"));
  EXPECT_TRUE(s.has_keys);
  EXPECT_EQ(s.version, 3u);
  auto on_disk = parse_store(read(store_file()));
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->projects, s.projects);
  EXPECT_TRUE(on_disk->has_keys);
}

TEST_F(VaultTest, UnusableLegacyFilesAreSkipped) {
  // One registry parses but holds a string where the list belongs, the other does not parse;
  // neither stops the start, which goes on as if there were none.
  write(app_data_ / "registry.json", "{\"projectPaths\": \"not a list\"}");
  write(app_data_.parent_path() / "com.tessaro.editorregistry.json", "[broken");
  Vault& v = open();
  EXPECT_TRUE(v.with_store([](const Store& s) { return s.projects.empty() && !s.has_keys; }));
  EXPECT_EQ(read(store_file()), kEmptyStoreV3);
}

TEST_F(VaultTest, LegacyRegistryNestedTooDeepIsSkipped) {
  // A list of projects beside nesting no registry ever had: the file is not read at all.
  const fs::path project = home_ / "Films" / "A.tessaro";
  write(project, "{}");
  // The brackets balance, so nothing but the depth of 100,000 speaks against this file, although
  // the project list in front of it is good.
  write(app_data_ / "registry.json", "{\"projectPaths\": [\"" + project.string() +
                                         "\"], \"x\": " + std::string(100'000, '[') +
                                         std::string(100'000, ']') + "}");
  // A store file nested as deep is unreadable and replaced, as a damaged one is.
  write(store_file(), "{\"files\": [\"/lost\"], \"later\": " + std::string(200'000, '['));
  Vault& v = open();
  EXPECT_TRUE(v.with_store([](const Store& s) { return s.projects.empty() && s.files.empty(); }));
  EXPECT_EQ(read(store_file()), kEmptyStoreV3);
}

TEST_F(VaultTest, StoreFileThatIsAFolderFailsTheStart) {
  // Unlike a damaged store, this one cannot be replaced. The message is the one for a failed save,
  // the same that a failed grant gives further down.
  fs::create_directories(store_file());
  auto opened = open_vault_bounded(app_data_, home_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Failed to record what you opened: Is a directory");
}

TEST_F(VaultTest, StateFolderThatIsAFileFailsTheStart) {
  write(app_data_ / "state", "");
  auto opened = open_vault_bounded(app_data_, home_);
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with("Failed to create the app data folder: "))
      << opened.error();
}

TEST_F(VaultTest, OpenVaultMessages) {
  // The app data folder comes in as a result, so the reason a lookup failed ends up in the
  // message; a missing home folder has a fixed text.
  auto no_folder = open_vault(Result<fs::path>(fail("no bundle")), home_.string());
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "Cannot find the app data folder: no bundle");
  auto no_home = open_vault(Result<fs::path>(app_data_), std::nullopt);
  ASSERT_FALSE(no_home);
  EXPECT_EQ(no_home.error(), "Cannot determine home directory");
  auto fine = open_vault(Result<fs::path>(app_data_), home_.string());
  ASSERT_TRUE(fine);
  EXPECT_EQ((*fine)->home(), home_);
}

TEST_F(VaultTest, AppDataFolderIsResolvedAndNeverGranted) {
  fs::create_directories(app_data_);
  const fs::path link = home_ / "appdata-link";
  fs::create_directory_symlink(app_data_, link);
  auto opened = open_vault_bounded(link, home_);
  ASSERT_TRUE(opened);
  Vault& v = **opened;
  EXPECT_EQ(v.app_data_folder(), app_data_);
  const std::string before = read(link / "state" / "access.json");
  // Both grants report success but must record nothing, whether the app data folder is reached by
  // its real path or through the link. A caller cannot tell this from the return value.
  ASSERT_TRUE(grant_capable(v, app_data_ / "secret.json", false, false));
  ASSERT_TRUE(grant_capable(v, link / "state", true, false));
  EXPECT_EQ(read(link / "state" / "access.json"), before);
  EXPECT_TRUE(v.with_store([](const Store& s) { return s.files.empty() && s.trees.empty(); }));
}

TEST_F(VaultTest, ReadOnlyPickAddsNoStemAndNoFolder) {
  Vault& v = open();
  grant_file(home_ / "Films" / "clip.wav", true);
  const Store s = v.with_store([](const Store& st) { return st; });
  // The path is in both sets: files holds the grant, read_only marks it. A writable grant, as in
  // the revoke test, adds the parent folder as well.
  EXPECT_EQ(s.files, PathSet{home_ / "Films" / "clip.wav"});
  EXPECT_EQ(s.read_only, PathSet{home_ / "Films" / "clip.wav"});
  EXPECT_TRUE(s.stems.empty());
  EXPECT_TRUE(s.shallow.empty());
}

TEST_F(VaultTest, ReachablePathsAreSortedWithTreesFirstOnEqualPaths) {
  Vault& v = open();
  fs::create_directories(home_ / "Films");
  grant_folder(home_ / "Films");
  grant_file(home_ / "Films", false);  // the same path as a file
  grant_file(home_ / "Movies" / "a.wav", true);
  grant_file(home_ / "Movies" / "b.tessaro");
  // Movies is listed as folder-top-level because of the writable b.tessaro; the read-only a.wav
  // adds no folder.
  const auto entries = list_reachable_paths(v);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : entries) got.emplace_back(e.path, e.kind);
  const std::string h = home_.string();
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {h + "/Films", "folder"},
                     {h + "/Films", "file"},
                     {h + "/Movies", "folder-top-level"},
                     {h + "/Movies/a.wav", "file-read-only"},
                     {h + "/Movies/b.tessaro", "file"},
                 }));
}

TEST_F(VaultTest, RevokeRemovesTheGrantButLeavesProjectsAndTheParentFolder) {
  Vault& v = open();
  const fs::path project = home_ / "Films" / "River.tessaro";
  write(project, "{}");
  grant_file(project);
  v.with_store([&](Store& s) { s.projects.push_back(project.string()); });
  ASSERT_TRUE(revoke_reachable_path(v, project));
  const Store s = v.with_store([](const Store& st) { return st; });
  EXPECT_TRUE(s.files.empty());
  EXPECT_TRUE(s.stems.empty());
  EXPECT_EQ(s.shallow, PathSet{home_ / "Films"});
  EXPECT_EQ(s.projects.size(), 1u);
  EXPECT_EQ(parse_store(read(store_file()))->files.size(), 0u);
}

TEST_F(VaultTest, RevokingSomethingNeverGrantedStillWritesTheStore) {
  Vault& v = open();
  // Without this, a rewrite would leave the same bytes and could not be seen; the file coming back
  // proves the write.
  fs::remove(store_file());
  ASSERT_TRUE(revoke_reachable_path(v, home_ / "nothing"));
  EXPECT_EQ(read(store_file()), kEmptyStoreV3);
}

TEST_F(VaultTest, FailedSaveIsReportedAndTheChangeStaysInMemory) {
  Vault& v = open();
  fs::remove(store_file());
  // A folder under the store's name makes later saves fail, while the vault itself is already
  // open.
  fs::create_directories(store_file());
  const fs::path file = home_ / "Films" / "a.txt";
  auto granted = grant_capable(v, file, false, false);
  ASSERT_FALSE(granted);
  EXPECT_EQ(granted.error(), "Failed to record what you opened: Is a directory");
  // The error is about the save alone: the change is not rolled back, so the path is permitted
  // although the grant failed. The same holds for has_keys.
  EXPECT_TRUE(v.permits(file));
  auto keyed = v.set_has_keys();
  EXPECT_FALSE(keyed);
  EXPECT_TRUE(v.has_keys());
}

TEST_F(VaultTest, HasKeysIsSavedAndSurvivesARestart) {
  Vault& v = open();
  EXPECT_FALSE(v.has_keys());
  ASSERT_TRUE(v.set_has_keys());
  EXPECT_TRUE(open().has_keys());
}

TEST_F(VaultTest, ConcurrentGrantsAreAllRecorded) {
  Vault& v = open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The loop goes on changing t while the threads run, so it is captured by value. Four threads
    // with 25 paths each make 100 distinct files; a save that overwrote another thread's grant
    // would leave fewer on disk.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const fs::path p = home_ / ("T" + std::to_string(t)) / (std::to_string(i) + ".wav");
        EXPECT_TRUE(grant_capable(v, p, false, true));
      }
    });
  }
  for (auto& th : threads) th.join();
  auto on_disk = parse_store(read(store_file()));
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->files.size(), 100u);
  EXPECT_EQ(on_disk->read_only.size(), 100u);
}

TEST_F(VaultTest, LegacyPathsNeedAParentAndAName) {
  // The second path is the folder's own name with the file name glued on: /a/b and x.json give
  // /a/bx.json. The root has no name to glue to, so one path remains.
  EXPECT_EQ(legacy_paths("/a/b", "x.json"), (std::vector<fs::path>{"/a/b/x.json", "/a/bx.json"}));
  EXPECT_EQ(legacy_paths("/", "x.json"), (std::vector<fs::path>{"/x.json"}));
}

}  // namespace
}  // namespace tessaro::testing
