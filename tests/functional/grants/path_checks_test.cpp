#include "grants/path_checks.hpp"

#include <gtest/gtest.h>

#include "grants/file_commands.hpp"
#include "grants/path_policy.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

class PathChecksTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
  }
};

TEST_F(PathChecksTest, ResolveMaybeMissing) {
  fs::create_directories(home_ / "real");
  fs::create_directory_symlink(home_ / "real", home_ / "link");
  EXPECT_EQ(resolve_maybe_missing(home_ / "link"), home_ / "real");
  // Only the last part is missing, so its folder is resolved and the name is added back.
  EXPECT_EQ(resolve_maybe_missing(home_ / "link" / "new.txt"), home_ / "real" / "new.txt");
  // Here the folder link/a is missing too, so there is nothing to resolve directly above the name
  // and the path comes back as it was, link included.
  EXPECT_EQ(resolve_maybe_missing(home_ / "link" / "a" / "b"), home_ / "link" / "a" / "b");
  // The folder part link/.. leads to the parent of real, which is home_.
  EXPECT_EQ(resolve_maybe_missing(home_ / "link" / ".." / "x"), home_ / "x");
}

TEST_F(PathChecksTest, PermitsRulesInOrder) {
  Vault& v = vault();
  const fs::path films = home_ / "Films";
  const fs::path project = home_ / "Shoot" / "River.tessaro";
  fs::create_directories(films / "deep");
  write(project, "{}");
  grant_folder(films);
  grant_file(project);

  EXPECT_TRUE(v.permits(films));
  EXPECT_TRUE(v.permits(films / "deep" / "x.wav"));
  EXPECT_TRUE(v.permits(project));
  EXPECT_TRUE(v.permits(home_ / "Shoot"));                           // shallow: itself
  EXPECT_FALSE(v.permits(home_ / "Shoot" / "other.txt"));            // not what is inside
  EXPECT_TRUE(v.permits(home_ / "Shoot" / "slates" / "Title.png"));  // slates, even missing
  EXPECT_FALSE(v.permits(home_ / "Shoot" / "slates" / "x" / "Title.png"));
  EXPECT_FALSE(v.permits(home_ / "Shoot" / "Slates" / "Title.png"));
  EXPECT_FALSE(v.permits(home_ / "Shoot" / "slates" / "Title.mov"));  // slates are PNG images
  EXPECT_FALSE(v.permits(home_ / "Shoot" / "slates" / "Title"));
  EXPECT_TRUE(v.permits(home_ / "Shoot" / "River.2025-01-31T09-05-00.narrative.tessaro.bak"));
  // A folder that only a stem would match is refused.
  const fs::path folder_like_backup =
      home_ / "Shoot" / "River.2025-01-31T09-05-00.soundbites.tessaro.bak";
  fs::create_directories(folder_like_backup);
  EXPECT_FALSE(v.permits(folder_like_backup));
  EXPECT_FALSE(v.permits(home_ / "Filmsx"));
  EXPECT_FALSE(v.permits(home_));
}

// HOME names a link (a home moved to another disk); what the user picks arrives resolved.
TEST_F(GrantsTest, HomeReachedThroughALink) {
  const fs::path linked_home = root_ / "home-link";
  fs::create_directory_symlink(home_, linked_home);
  // This test uses the base fixture, whose SetUp opens no vault, because the home folder has to be
  // given in its linked spelling.
  auto opened = open_vault_bounded(app_data_, linked_home);
  ASSERT_TRUE(opened) << opened.error();
  Vault& v = **opened;
  const fs::path films = home_ / "Films";
  write(films / "notes.txt", "hello");
  ASSERT_TRUE(grant_capable(v, linked_home / "Films", true, false));
  // The grant was made through the link but is stored under the resolved path; otherwise the
  // lookups below, which resolve first, would miss it.
  EXPECT_TRUE(v.with_store([&](const Store& s) { return s.trees.contains(films); }));

  // Both spellings must end at the same resolved path, for reading and for a new file.
  for (const fs::path& spelled : {films / "notes.txt", linked_home / "Films" / "notes.txt"}) {
    auto found = validate_path_exists(v, spelled.string());
    ASSERT_TRUE(found) << spelled << ": " << found.error();
    EXPECT_EQ(*found, films / "notes.txt");
    auto target = validate_path_for_write(v, (spelled.parent_path() / "new.txt").string());
    ASSERT_TRUE(target) << spelled << ": " << target.error();
    EXPECT_EQ(*target, films / "new.txt");
  }
  // Outside both spellings is still outside.
  write(root_ / "outside.txt", "x");
  EXPECT_EQ(validate_path_exists(v, (root_ / "outside.txt").string()).error(), kOutsideHomeMessage);
  // Settings folders keep their rule under the resolved spelling too.
  fs::create_directories(home_ / ".ssh");
  ASSERT_TRUE(grant_capable(v, linked_home / ".ssh", true, false));
  EXPECT_TRUE(v.with_store([&](const Store& s) {
    // Picking .ssh as a folder records it under files and not under trees, so the grant covers the
    // folder itself and nothing inside it.
    return s.files.contains(home_ / ".ssh") && !s.trees.contains(home_ / ".ssh");
  }));
}

TEST_F(PathChecksTest, AppDataFolderIsRefusedEvenUnderATree) {
  Vault& v = vault();
  // A tree that covers the application-data folder, recorded the way an old store might have.
  v.with_store([&](Store& s) { s.trees.insert(home_ / ".local"); });
  // Shows that the inserted tree works, so the refusal of the store file next comes from the
  // application-data rule and not from a missing grant.
  EXPECT_TRUE(v.permits(home_ / ".local" / "other"));
  EXPECT_FALSE(v.permits(store_file()));
  auto read = validate_path_exists(v, store_file().string());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), denied());
}

TEST_F(PathChecksTest, ValidatePathExists) {
  Vault& v = vault();
  const fs::path films = home_ / "Films";
  fs::create_directories(films);
  write(films / "a.txt", "a");
  grant_folder(films);
  fs::create_symlink(films / "a.txt", home_ / "alias.txt");  // outside the tree, points in

  EXPECT_EQ(validate_path_exists(v, (films / "a.txt").string()).value(), films / "a.txt");
  // The alias lies in an ungranted place but leads to a granted file, so it is allowed and the
  // result is the file's real path.
  EXPECT_EQ(validate_path_exists(v, (home_ / "alias.txt").string()).value(), films / "a.txt");
  EXPECT_EQ(validate_path_exists(v, (films / "missing").string()).error(),
            "Path validation failed: No such file or directory");
  EXPECT_EQ(validate_path_exists(v, "").error(),
            "Path validation failed: No such file or directory");

  // A link inside the tree that leaves home is judged by where it points.
  const fs::path outside = root_ / "outside";
  write(outside / "secret.txt", "s");
  fs::create_symlink(outside / "secret.txt", films / "escape.txt");
  EXPECT_EQ(validate_path_exists(v, (films / "escape.txt").string()).error(),
            "Access denied: path is outside the home directory");

  // A loop of links is an error of the system, not a crash or a hang.
  fs::create_symlink(films / "loop-b", films / "loop-a");
  fs::create_symlink(films / "loop-a", films / "loop-b");
  EXPECT_EQ(validate_path_exists(v, (films / "loop-a").string()).error(),
            "Path validation failed: Too many levels of symbolic links");

  write(home_ / "stray.txt", "x");
  EXPECT_EQ(validate_path_exists(v, (home_ / "stray.txt").string()).error(), denied());

  // A NUL byte would cut the path short at the system call; it is refused instead.
  const std::string with_nul = (films / "a.txt").string() + std::string(1, '\0') + "/../x";
  EXPECT_EQ(validate_path_exists(v, with_nul).error(),
            "Path validation failed: file name contained an unexpected NUL byte");
  EXPECT_EQ(validate_path_for_write(v, (films / "a").string() + std::string(1, '\0') + "b").error(),
            "Path validation failed: file name contained an unexpected NUL byte");
}

// A drive mounted by hand under /mnt, as on an editor's workstation: a folder of its own there,
// removed with all it holds after the test. Needs a writable /mnt (CI runs as root); elsewhere
// the tests are skipped.
class MountedVolumeTest : public PathChecksTest {
 protected:
  void SetUp() override {
    PathChecksTest::SetUp();
    std::string pattern = "/mnt/tessaro-volume-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "/mnt is not writable here";
    volume_ = fs::canonical(pattern);
  }

  void TearDown() override {
    if (!volume_.empty()) {
      std::error_code ec;
      fs::remove_all(volume_, ec);
    }
    PathChecksTest::TearDown();
  }

  fs::path volume_;
};

TEST_F(MountedVolumeTest, MountedVolumeFollowsTheRulesOfHome) {
  const fs::path& volume = volume_;
  Vault& v = vault();
  const fs::path day = volume / "Day 1";
  write(day / "A001.mov", "m");
  write(day / "A002.mov", "m");
  write(volume / "loose.mov", "m");

  // Nothing there is reachable before it is picked, and the refusal is the grant's, not home's.
  EXPECT_EQ(validate_path_exists(v, (day / "A001.mov").string()).error(), denied());

  grant_file(day / "A001.mov");
  EXPECT_EQ(validate_path_exists(v, (day / "A001.mov").string()).value(), day / "A001.mov");
  EXPECT_EQ(validate_path_exists(v, (day / "A002.mov").string()).error(), denied());

  // The volume's root is listed, never granted with everything below it; a folder in it is.
  grant_folder(volume);
  EXPECT_TRUE(validate_path_exists(v, volume.string()));
  EXPECT_EQ(validate_path_exists(v, (volume / "loose.mov").string()).error(), denied());
  grant_folder(day);
  EXPECT_TRUE(validate_path_exists(v, (day / "A002.mov").string()));
  EXPECT_EQ(validate_path_for_write(v, (day / "River.tessaro").string()).value(),
            day / "River.tessaro");

  // Links and ".." are resolved before the check: out of the volume is out of reach.
  fs::create_symlink("/etc/hostname", day / "escape.mov");
  EXPECT_EQ(validate_path_exists(v, (day / "escape.mov").string()).error(),
            "Access denied: path is outside the home directory");
  EXPECT_EQ(
      validate_path_exists(v, (day / ".." / ".." / ".." / "etc" / "hostname").string()).error(),
      "Access denied: path is outside the home directory");
  fs::create_symlink("/etc", day / "etc-link");
  EXPECT_EQ(validate_path_for_write(v, (day / "etc-link" / "evil.conf").string()).error(),
            "Access denied: path is outside the home directory");
}

// A drive that is unplugged takes its folder under the mount folder with it: a project there is
// on a drive that is not connected, not gone.
TEST_F(MountedVolumeTest, VolumeConnectedWhileItsRootIsThere) {
  const fs::path& volume = volume_;
  Vault& v = vault();
  const std::string project = (volume / "Films" / "River.tessaro").string();
  // Whether the file is there does not matter, only the drive's root.
  EXPECT_TRUE(volume_connected(v, project));
  write(volume / "Films" / "River.tessaro", "{}");
  EXPECT_TRUE(volume_connected(v, project));
  fs::remove_all(volume);
  EXPECT_FALSE(volume_connected(v, project));
  EXPECT_FALSE(volume_connected(v, (volume / "Films" / ".." / "x.tessaro").string()));
  // A root replaced by a plain file is not that drive either.
  write(volume, "x");
  EXPECT_FALSE(volume_connected(v, project));
  // Outside the mount folders there is no drive to miss.
  EXPECT_TRUE(volume_connected(v, (home_ / "Gone" / "River.tessaro").string()));
  EXPECT_TRUE(volume_connected(v, "relative/River.tessaro"));
}

TEST_F(PathChecksTest, ValidatePathForWrite) {
  Vault& v = vault();
  const fs::path films = home_ / "Films";
  fs::create_directories(films);
  grant_folder(films);

  struct Case {
    std::string path;
    std::string message;  // empty: allowed
  };
  const std::string f = films.string();
  // Several missing folders are fine as long as some ancestor exists and is granted, as in a/b/c.
  // A ".." is resolved when the folders before it exist, so /../Films/new.txt leads back to Films,
  // but it is refused after a missing folder, where there is nothing to resolve it against. The
  // bare relative name has no existing ancestor to start from.
  for (const Case& c : std::vector<Case>{
           {f + "/new.txt", ""},
           {f + "/a/b/c/new.txt", ""},
           {f + "/a..b.txt", "Access denied: invalid filename"},
           {f + "/..", "Path validation failed: no filename"},
           {"", "Path validation failed: no filename"},
           {"/", "Path validation failed: no filename"},
           {"relative.txt", "Path validation failed: no existing ancestor directory"},
           {f + "/missing/../new.txt", "Access denied: invalid path"},
           {f + "/../Films/new.txt", ""},
           {f + "/../Elsewhere/new.txt", denied()},
           {(root_ / "new.txt").string(), "Access denied: path is outside the home directory"},
           {home_.string() + "/new.txt", denied()},
       }) {
    auto got = validate_path_for_write(v, c.path);
    if (c.message.empty()) {
      EXPECT_TRUE(got) << c.path << ": " << got.error();
    } else {
      // Stops the test at the first path that is wrongly allowed, since error() below needs a
      // failed result.
      ASSERT_FALSE(got) << c.path;
      EXPECT_EQ(got.error(), c.message) << c.path;
    }
  }
  // The missing folders stay in the returned path, joined to the resolved ancestor, so the caller
  // knows what it has to create.
  EXPECT_EQ(validate_path_for_write(v, f + "/a/b/new.txt").value(), films / "a" / "b" / "new.txt");

  // An existing file with ".." in its name is refused all the same.
  write(films / "x..y.txt", "");
  // The name rule also applies to an existing file, although x..y.txt lies in a granted tree and
  // climbs nowhere.
  EXPECT_EQ(validate_path_for_write(v, f + "/x..y.txt").error(), "Access denied: invalid filename");

  // A link is written through to what it points at, and judged there.
  write(films / "target.txt", "t");
  fs::create_symlink(films / "target.txt", films / "link.txt");
  // The caller gets the target's path, so a later replacement hits the file and leaves the link in
  // place.
  EXPECT_EQ(validate_path_for_write(v, f + "/link.txt").value(), films / "target.txt");
  write(root_ / "outside.txt", "o");
  fs::create_symlink(root_ / "outside.txt", films / "out-link.txt");
  EXPECT_EQ(validate_path_for_write(v, f + "/out-link.txt").error(),
            "Access denied: path is outside the home directory");
}

TEST_F(PathChecksTest, ReadOnlyRefusals) {
  Vault& v = vault();
  const fs::path media = home_ / "Media";
  write(media / "a.wav", "");
  grant_file(media / "a.wav", true);
  // The stem is put in by hand, since granting a.wav as read-only does not add one. It ends in a
  // dot, so "Old." cannot match a name such as "Older.x".
  v.with_store([&](Store& s) { s.read_only_stems.insert((media / "Old.").string()); });
  v.with_store([&](const Store& s) {
    EXPECT_TRUE(read_only_refuses(s, media / "a.wav"));
    // False means only that no read-only rule applies; it does not mean that b.wav is granted.
    EXPECT_FALSE(read_only_refuses(s, media / "b.wav"));
    EXPECT_TRUE(read_only_refuses(s, media / "Old.2025-01-31T09-05-00.narrative.tessaro.bak"));
  });
  // The same name as a folder: stems speak for files only, so the refusal above no longer holds.
  fs::create_directories(media / "Old.2025-01-31T09-05-00.narrative.tessaro.bak");
  v.with_store([&](const Store& s) {
    EXPECT_FALSE(read_only_refuses(s, media / "Old.2025-01-31T09-05-00.narrative.tessaro.bak"));
  });
}

}  // namespace
}  // namespace tessaro::testing
