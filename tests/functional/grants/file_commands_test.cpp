#include "grants/file_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "grants/file_io.hpp"
#include "grants/file_limits.hpp"
#include "grants/path_policy.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

// Expected whole from the text write, the base64 write and the delete, so the three commands must
// refuse a read-only file in the same words.
const std::string kReadOnly =
    "Tessaro opened this file to read it, not to change it. Use Save to choose a different "
    "destination.";

// Sizes come in as text because the message shows whole megabytes. A file one byte over the limit
// is therefore reported as "128 MB: the limit is 128 MB", and the tests expect exactly that.
std::string limit_message(const char* verb, const char* size, const char* limit) {
  return std::string("Refusing to ") + verb + " " + size + " MB: the limit is " + limit +
         " MB. If this is a real project file, something has gone wrong with it.";
}

class FileCommandsTest : public GrantsTest {
 protected:
  // The order matters: the base class creates home_, open() fills the vault that grant_file uses,
  // and only then can the project be granted. An editable file grant also brings a stem for its
  // backups and a shallow grant on Films, which several tests below rely on.
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    films_ = home_ / "Films";
    project_ = films_ / "River.tessaro";
    write(project_, "{\"name\":\"River\"}");
    grant_file(project_);
  }

  // With the default kind this gives Films/River.2025-01-31T09-05-00.narrative.tessaro.bak. The
  // part up to "River." is the stem that came with the project's grant; the kind decides whether
  // the rest of the name is accepted.
  std::string backup(const char* kind = "narrative") const {
    return (films_ / ("River.2025-01-31T09-05-00." + std::string(kind) + ".tessaro.bak")).string();
  }

  fs::path films_;
  fs::path project_;
};

TEST_F(FileCommandsTest, ReadsAndWritesAGrantedProject) {
  EXPECT_EQ(read_text_file(vault(), project_.string()).value(), "{\"name\":\"River\"}");
  // C3 A9 is one character in UTF-8, so this text passes the check on reading while still showing
  // that the bytes are stored unchanged.
  ASSERT_TRUE(write_text_file(vault(), project_.string(), "caf\xC3\xA9"));
  EXPECT_EQ(read(project_), "caf\xC3\xA9");
  EXPECT_EQ(read_text_file(vault(), project_.string()).value(), "caf\xC3\xA9");
}

TEST_F(FileCommandsTest, AWriteKnowsTheStampOfTheFileItPutInPlaceButNotOfALaterOne) {
  std::string stamp;
  ASSERT_TRUE(write_text_file(vault(), project_.string(), "{\"name\":\"Ours\"}", &stamp));
  // The stamp handed out by the write must equal one taken afterwards, so a caller can recognise
  // its own write without asking again.
  EXPECT_EQ(file_stamp(vault(), project_.string()).value(), stamp);

  // Another program writes the file afterwards: the stamp of the write is not the file's now.
  write(project_, "{\"name\":\"Theirs\"}");
  // The two texts differ in length as well, 15 bytes against 17.
  EXPECT_NE(file_stamp(vault(), project_.string()).value(), stamp);

  // A failed write leaves the stamp it was given alone.
  std::string unchanged = "untouched";
  // Elsewhere.tessaro lies in home but has no grant, so the write fails before there is a stamp to
  // hand out.
  EXPECT_FALSE(write_text_file(vault(), (home_ / "Elsewhere.tessaro").string(), "x", &unchanged));
  EXPECT_EQ(unchanged, "untouched");
}

TEST_F(FileCommandsTest, ReplacingAFileKeepsItsPermissionBitsAndLeavesNoTemporaryFile) {
  // Under the common umask 022 a new file would get 0644, so 0640 can only be there afterwards if
  // the write carried the old bits over.
  fs::permissions(project_, fs::perms(0640));
  ASSERT_TRUE(write_text_file(vault(), project_.string(), "new"));
  EXPECT_EQ(fs::status(project_).permissions() & fs::perms::mask, fs::perms(0640));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(films_)) names.push_back(e.path().filename());
  // Comparing the whole listing also catches a temporary file left beside the project, whatever
  // its name.
  EXPECT_EQ(names, std::vector<std::string>{"River.tessaro"});
}

TEST_F(FileCommandsTest, WritingThroughALinkReplacesTheFileItPointsAt) {
  fs::create_directories(home_ / "Shoot");
  // The grant covers the folder holding the link; the project it points at already has its own
  // grant from SetUp.
  grant_folder(home_ / "Shoot");
  fs::create_symlink(project_, home_ / "Shoot" / "link.tessaro");
  ASSERT_TRUE(write_text_file(vault(), (home_ / "Shoot" / "link.tessaro").string(), "via link"));
  // Had the link itself been replaced, it would now be a plain file and the project would still
  // hold its old text.
  EXPECT_TRUE(fs::is_symlink(home_ / "Shoot" / "link.tessaro"));
  EXPECT_EQ(read(project_), "via link");
}

TEST_F(FileCommandsTest, DanglingLinkIsReplacedNotFollowedOutOfHome) {
  fs::create_directories(home_ / "Shoot");
  grant_folder(home_ / "Shoot");
  const fs::path outside = root_ / "outside" / "planted.txt";
  // The target's folder exists, so following the link would succeed in creating planted.txt.
  // Without this folder the check below would pass for the wrong reason.
  fs::create_directories(outside.parent_path());
  fs::create_symlink(outside, home_ / "Shoot" / "dangling.txt");
  ASSERT_TRUE(write_text_file(vault(), (home_ / "Shoot" / "dangling.txt").string(), "x"));
  EXPECT_FALSE(fs::exists(outside));
  // A link with no target cannot be resolved, so the path counts as a new name in the granted
  // folder and the finished file takes the link's place.
  EXPECT_FALSE(fs::is_symlink(home_ / "Shoot" / "dangling.txt"));
  EXPECT_EQ(read(home_ / "Shoot" / "dangling.txt"), "x");
}

TEST_F(FileCommandsTest, FailedWriteLeavesTheTargetAsItWas) {
  // The target is a folder: the rename cannot replace it, nothing is left behind.
  fs::create_directories(home_ / "Shoot" / "dir.txt");
  grant_folder(home_ / "Shoot");
  auto written = write_text_file(vault(), (home_ / "Shoot" / "dir.txt").string(), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Failed to write file: Is a directory");
  // The one entry left is dir.txt itself, so the failed write removed its temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_ / "Shoot"), fs::directory_iterator()), 1);
}

TEST_F(FileCommandsTest, CreatingTheFoldersOfATargetCanFail) {
  fs::create_directories(home_ / "Shoot");
  grant_folder(home_ / "Shoot");
  write(home_ / "Shoot" / "plain", "");
  // The existing ancestor is the file "plain"; its folder "sub" cannot be made.
  auto written =
      write_text_file(vault(), (home_ / "Shoot" / "plain" / "sub" / "a.txt").string(), "");
  ASSERT_FALSE(written);
  // Only the start is compared, since the rest is the system's own reason.
  EXPECT_TRUE(written.error().starts_with("Failed to create directory: ")) << written.error();
}

TEST_F(FileCommandsTest, BackupsThroughTheStem) {
  ASSERT_TRUE(write_text_file(vault(), backup(), "b1"));
  EXPECT_EQ(read_text_file(vault(), backup()).value(), "b1");
  // Same stem and same time, but "cut" is not an accepted kind, so a matching stem alone does not
  // open a name.
  auto wrong_kind = write_text_file(vault(), backup("cut"), "x");
  ASSERT_FALSE(wrong_kind);
  EXPECT_EQ(wrong_kind.error(), denied());
  // A new file directly in the shallow folder is refused.
  EXPECT_EQ(write_text_file(vault(), (films_ / "notes.txt").string(), "x").error(), denied());
  // Next to a read-only file there is no stem.
  write(home_ / "Media" / "clip.tessaro", "");
  // The read-only flag is what makes the difference to River: such a grant adds neither a stem nor
  // a shallow folder.
  grant_file(home_ / "Media" / "clip.tessaro", true);
  const std::string ro_backup =
      (home_ / "Media" / "clip.2025-01-31T09-05-00.narrative.tessaro.bak").string();
  EXPECT_EQ(write_text_file(vault(), ro_backup, "x").error(), denied());
}

TEST_F(FileCommandsTest, SlatesFolderNextToAProjectIsWritable) {
  const std::string slate = (films_ / "slates" / "Title.png").string();
  // Eight characters with two of padding decode to four bytes, 89 50 4E 47. The slates folder does
  // not exist yet, so the write also has to create it.
  ASSERT_TRUE(write_binary_file_base64(vault(), slate, "iVBORw=="));
  EXPECT_EQ(read(films_ / "slates" / "Title.png"), "\x89PNG");
  // Only files directly in slates are covered; one folder further down is refused.
  EXPECT_EQ(write_text_file(vault(), (films_ / "slates" / "x" / "T.png").string(), "").error(),
            denied());
}

// The slates folder holds the title slates the export draws, nothing else: a page could
// otherwise plant a playlist named like a film there and have it played or transcribed.
TEST_F(FileCommandsTest, OnlySlateImagesAreWrittenInTheSlatesFolder) {
  const fs::path slates = films_ / "slates";
  for (const char* name : {"Love-Loss-Part-2.png", "slate-2.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(write_binary_file_base64(vault(), (slates / name).string(), "iVBORw=="));
    EXPECT_TRUE(write_text_file(vault(), (slates / name).string(), "x"));
  }
  for (const char* name :
       {"x.mov", "x.m3u8", "x.mp4", "noext", ".png", "x.PNG", "x.png.mov", "x.png "}) {
    SCOPED_TRACE(name);
    const std::string path = (slates / name).string();
    auto binary = write_binary_file_base64(vault(), path, "iVBORw==");
    ASSERT_FALSE(binary);
    EXPECT_EQ(binary.error(), denied());
    auto text = write_text_file(vault(), path, "#EXTM3U\n");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), denied());
    EXPECT_FALSE(fs::exists(slates / name));
  }
  // Nor is what another program put there reachable through the slates rule.
  write(slates / "planted.mov", "#EXTM3U\n");
  EXPECT_EQ(read_text_file(vault(), (slates / "planted.mov").string()).error(), denied());
  EXPECT_EQ(delete_file(vault(), (slates / "planted.mov").string()).error(), denied());
}

TEST_F(FileCommandsTest, ReadOnlyFilesCanBeReadButNotChanged) {
  const fs::path clip = home_ / "Media" / "clip.srt";
  write(clip, "1\n");
  grant_file(clip, true);
  EXPECT_EQ(read_text_file(vault(), clip.string()).value(), "1\n");
  EXPECT_EQ(write_text_file(vault(), clip.string(), "").error(), kReadOnly);
  // The data is not valid base64 either, so getting this message shows that the read-only rule is
  // applied before decoding.
  EXPECT_EQ(write_binary_file_base64(vault(), clip.string(), "not base64").error(), kReadOnly);
  EXPECT_EQ(delete_file(vault(), clip.string()).error(), kReadOnly);
  EXPECT_EQ(read(clip), "1\n");
}

TEST_F(FileCommandsTest, ReadLimitIsInclusive) {
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  const fs::path exact = home_ / "Big" / "exact.txt";
  const fs::path over = home_ / "Big" / "over.txt";
  write(exact, "");
  write(over, "");
  // The added bytes are zeros, and a zero byte is valid UTF-8, so the file at the limit passes as
  // text.
  fs::resize_file(exact, kTextLimitBytes);  // sparse: fast and small on disk
  fs::resize_file(over, kTextLimitBytes + 1);
  auto text = read_text_file(vault(), exact.string());
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->size(), kTextLimitBytes);
  text = {};
  EXPECT_EQ(read_text_file(vault(), over.string()).error(), limit_message("read", "128", "128"));
}

TEST_F(FileCommandsTest, WriteLimitIsInclusive) {
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  const std::string target = (home_ / "Big" / "out.txt").string();
  // Starts one byte too long and is shortened by one below, so the refused and the accepted write
  // differ by a single byte.
  std::string contents(kTextLimitBytes + 1, 'a');
  EXPECT_EQ(write_text_file(vault(), target, contents).error(),
            limit_message("write", "128", "128"));
  // The limit is checked before the target is touched, so a refused write does not leave an empty
  // file.
  EXPECT_FALSE(fs::exists(target));
  contents.pop_back();
  ASSERT_TRUE(write_text_file(vault(), target, contents));
  EXPECT_EQ(fs::file_size(target), kTextLimitBytes);
}

// About 200 MB of varied, valid UTF-8: a project of some fifty interview hours.
std::string large_text() {
  std::string text;
  text.reserve(200u << 20);
  for (std::size_t line = 0; text.size() < (200u << 20); ++line) {
    text += "  {\"id\": \"w" + std::to_string(line) + "\", \"text\": \"caf\xC3\xA9 " +
            std::to_string(line * 7919 % 100003) + "\"},\n";
  }
  return text;
}

TEST_F(FileCommandsTest, ProjectFilesAndBackupsHaveTheProjectLimitAndOtherTextKeepsItsOwn) {
  const std::string text = large_text();
  ASSERT_GT(text.size(), kTextLimitBytes);
  const std::string mb = std::to_string(static_cast<int>(std::nearbyint(text.size() / 1048576.0)));

  // A project and a backup of it past the text limit: written and read back byte for byte.
  for (const std::string& path : {project_.string(), backup()}) {
    ASSERT_TRUE(write_text_file(vault(), path, text)) << path;
    EXPECT_EQ(fs::file_size(path), text.size()) << path;
    auto back = read_text_file(vault(), path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == text) << path;
  }

  // Any other text of that size is refused both ways, with the text limit in the message.
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  const fs::path notes = home_ / "Big" / "notes.txt";
  EXPECT_EQ(write_text_file(vault(), notes.string(), text).error(),
            limit_message("write", mb.c_str(), "128"));
  EXPECT_FALSE(fs::exists(notes));
  fs::copy_file(project_, notes);
  EXPECT_EQ(read_text_file(vault(), notes.string()).error(),
            limit_message("read", mb.c_str(), "128"));
  // Named like a project only by a link, it is still the text it leads to.
  fs::create_symlink(notes, home_ / "Big" / "notes.tessaro");
  EXPECT_EQ(read_text_file(vault(), (home_ / "Big" / "notes.tessaro").string()).error(),
            limit_message("read", mb.c_str(), "128"));
  // A name that only ends like one ("tessaro" without the dot) is no project either.
  EXPECT_EQ(write_text_file(vault(), (home_ / "Big" / "xtessaro").string(), text).error(),
            limit_message("write", mb.c_str(), "128"));

  // The project limit is inclusive too, and named in the message past it.
  const fs::path huge = home_ / "Big" / "Huge.tessaro";
  write(huge, "");
  fs::resize_file(huge, kProjectLimitBytes + 1);  // sparse: nothing is read
  EXPECT_EQ(read_text_file(vault(), huge.string()).error(), limit_message("read", "2048", "2048"));
}

TEST_F(FileCommandsTest, BackupOfALargeProjectIsACopyOfItsFile) {
  const std::string text = large_text();
  std::string stamp;
  ASSERT_TRUE(write_text_file(vault(), project_.string(), text, &stamp));
  ASSERT_TRUE(copy_project_file(vault(), project_.string(), backup(), stamp));
  EXPECT_TRUE(read(backup()) == text);
  // The copy is a new file: the project's own stamp is unchanged by it.
  EXPECT_EQ(file_stamp(vault(), project_.string()).value(), stamp);

  // A file changed since the stamp was taken is not copied: the caller sends its text instead.
  write(project_, "{\"name\":\"Theirs\"}");
  EXPECT_EQ(copy_project_file(vault(), project_.string(), backup("soundbites"), stamp).error(),
            kChangedSinceMessage);
  EXPECT_FALSE(fs::exists(backup("soundbites")));
  const std::string now = file_stamp(vault(), project_.string()).value();

  // The checks of a read and of a write, and only project files.
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  write(home_ / "Big" / "notes.txt", "n");
  write(home_ / "stray.tessaro", "{}");
  const std::string notes_stamp =
      file_stamp(vault(), (home_ / "Big" / "notes.txt").string()).value();
  struct Case {
    std::string from;
    std::string to;
    std::string stamp;
    std::string message;
  };
  const Case cases[] = {
      {project_.string(), backup("cut"), now, denied()},
      {project_.string(), (home_ / "Elsewhere.tessaro").string(), now, denied()},
      {(home_ / "stray.tessaro").string(), backup(), now, denied()},
      {project_.string(), (home_ / "Big" / "copy.txt").string(), now,
       std::string(kNotAProjectMessage)},
      {(home_ / "Big" / "notes.txt").string(), (home_ / "Big" / "notes.tessaro").string(),
       notes_stamp, std::string(kNotAProjectMessage)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy_project_file(vault(), c.from, c.to, c.stamp).error(), c.message) << c.to;
    EXPECT_FALSE(fs::exists(c.to) && c.to != backup()) << c.to;
  }
  EXPECT_TRUE(read(backup()) == text);

  // A read-only project is copied to nothing that would change it.
  write(home_ / "Media" / "clip.tessaro", "{}");
  grant_file(home_ / "Media" / "clip.tessaro", true);
  const std::string clip_stamp =
      file_stamp(vault(), (home_ / "Media" / "clip.tessaro").string()).value();
  EXPECT_EQ(copy_project_file(vault(), project_.string(),
                              (home_ / "Media" / "clip.tessaro").string(), now)
                .error(),
            kReadOnly);
  EXPECT_EQ(file_stamp(vault(), (home_ / "Media" / "clip.tessaro").string()).value(), clip_stamp);
}

TEST_F(FileCommandsTest, Base64LimitIsInclusive) {
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  const std::string target = (home_ / "Big" / "out.bin").string();
  // Four characters decode to three bytes, which gives the size expected below. A run of 'A' needs
  // no padding as long as the limit is a multiple of four.
  std::string data(kBase64LimitChars, 'A');
  ASSERT_TRUE(write_binary_file_base64(vault(), target, data));
  EXPECT_EQ(fs::file_size(target), kBase64LimitChars / 4 * 3);
  // The extra character also makes the length invalid for base64, yet the limit is what gets
  // reported.
  data.push_back('A');
  EXPECT_EQ(write_binary_file_base64(vault(), target, data).error(),
            limit_message("write", "32", "32"));
}

TEST_F(FileCommandsTest, OrderOfChecks) {
  // Validation before the limit, the limit before decoding, decoding before the file system.
  fs::create_directories(home_ / "Big");
  grant_folder(home_ / "Big");
  // Breaks two rules at once, being too long and made of a character outside the base64 alphabet;
  // the message shows which rule was applied first.
  const std::string too_long(kBase64LimitChars + 1, '!');
  EXPECT_EQ(write_binary_file_base64(vault(), (home_ / "x.bin").string(), too_long).error(),
            denied());
  EXPECT_EQ(write_binary_file_base64(vault(), (home_ / "Big" / "x.bin").string(), too_long).error(),
            limit_message("write", "32", "32"));
  // Q is 16 and R is 17, so the first byte is 16 * 4 + 17 / 16 = 65 and the last four bits of R
  // are left as 0001. They must be zero, as in "QQ==", so the decoder rejects R, which is symbol
  // 82 at offset 1.
  auto bad = write_binary_file_base64(vault(), (home_ / "Big" / "x.bin").string(), "QR==");
  EXPECT_EQ(bad.error(), "Failed to decode base64: Invalid symbol 82, offset 1.");
  EXPECT_FALSE(fs::exists(home_ / "Big" / "x.bin"));
}

TEST_F(FileCommandsTest, InvalidUtf8AndFoldersCannotBeReadAsText) {
  fs::create_directories(home_ / "Shoot" / "sub");
  grant_folder(home_ / "Shoot");
  // In UTF-8, E9 opens a sequence of three bytes, and here nothing follows it.
  write(home_ / "Shoot" / "latin1.txt", "caf\xE9");
  EXPECT_EQ(read_text_file(vault(), (home_ / "Shoot" / "latin1.txt").string()).error(),
            "Failed to read file: stream did not contain valid UTF-8");
  EXPECT_EQ(read_text_file(vault(), (home_ / "Shoot" / "sub").string()).error(),
            "Failed to read file: Is a directory");
}

TEST_F(FileCommandsTest, ListDirectoryShowsOnlyWhatIsReachable) {
  write(films_ / "notes.txt", "");
  write(films_ / "River.2025-01-31T09-05-00.narrative.tessaro.bak", "");
  write(films_ / "River.2025-01-31T09-05-00.cut.tessaro.bak", "");
  write(films_ / "slates" / "T.png", "");
  // Films has only a shallow grant, so each entry must be reachable by itself. The narrative
  // backup gets in through the stem; notes.txt, the "cut" backup and the slates folder do not.
  auto listed = list_directory(vault(), films_.string());
  ASSERT_TRUE(listed) << listed.error();
  // Directory order is unspecified. After sorting, the backup comes first because '2' sorts before
  // 't' after "River.".
  std::sort(listed->begin(), listed->end());
  EXPECT_EQ(*listed, (std::vector<std::string>{
                         (films_ / "River.2025-01-31T09-05-00.narrative.tessaro.bak").string(),
                         project_.string()}));

  // The home folder granted only as itself lists only entries granted elsewhere: the
  // project's folder, not the loose file nor the application's data.
  write(home_ / "loose.txt", "");
  grant_folder(home_);
  listed = list_directory(vault(), home_.string());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(*listed, std::vector<std::string>{films_.string()});

  EXPECT_EQ(list_directory(vault(), project_.string()).error(),
            "Failed to read directory: Not a directory");
}

TEST_F(FileCommandsTest, ListedNamesThatAreNotUtf8AreReplaced) {
  fs::create_directories(home_ / "Shoot");
  grant_folder(home_ / "Shoot");
  write(home_ / "Shoot" / "caf\xE9.txt", "");
  auto listed = list_directory(vault(), (home_ / "Shoot").string());
  ASSERT_TRUE(listed);
  // EF BF BD is the replacement character U+FFFD. The listed text is valid UTF-8 but no longer
  // names the file on disk, so it cannot be used to open it.
  EXPECT_EQ(*listed, std::vector<std::string>{(home_ / "Shoot").string() + "/caf\xEF\xBF\xBD.txt"});
}

TEST_F(FileCommandsTest, CheckFileExists) {
  fs::create_directories(home_ / "Shoot");
  grant_folder(home_ / "Shoot");
  EXPECT_EQ(check_file_exists(vault(), project_.string()).value(), true);
  EXPECT_EQ(check_file_exists(vault(), (home_ / "Shoot").string()).value(), true);
  // A missing file in a granted folder is a plain "no", not an error.
  EXPECT_EQ(check_file_exists(vault(), (home_ / "Shoot" / "new.wav").string()).value(), false);
  EXPECT_EQ(check_file_exists(vault(), "").error(), "Path validation failed: no filename");
  write(home_ / "stray.txt", "");
  EXPECT_EQ(check_file_exists(vault(), (home_ / "stray.txt").string()).error(), denied());
  // The same answer as for the existing stray.txt, so the reply does not tell whether an ungranted
  // file exists.
  EXPECT_EQ(check_file_exists(vault(), (home_ / "stray2.txt").string()).error(), denied());
}

TEST_F(FileCommandsTest, DeleteFile) {
  fs::create_directories(home_ / "Shoot" / "sub");
  grant_folder(home_ / "Shoot");
  write(home_ / "Shoot" / "a.txt", "");
  ASSERT_TRUE(delete_file(vault(), (home_ / "Shoot" / "a.txt").string()));
  EXPECT_FALSE(fs::exists(home_ / "Shoot" / "a.txt"));
  // Deleting needs an existing path, so the second attempt already fails in validation, whereas
  // the folder below passes validation and fails at the deletion.
  EXPECT_EQ(delete_file(vault(), (home_ / "Shoot" / "a.txt").string()).error(),
            "Path validation failed: No such file or directory");
  EXPECT_EQ(delete_file(vault(), (home_ / "Shoot" / "sub").string()).error(),
            "Failed to delete file: Is a directory");
  EXPECT_TRUE(fs::exists(home_ / "Shoot" / "sub"));
  // Grants stay.
  ASSERT_TRUE(delete_file(vault(), project_.string()));
  // A grant belongs to the path rather than to the file, so a project written again at this place
  // is still within reach.
  EXPECT_TRUE(vault().permits(project_));
}

// A file is read into one buffer of its size: finding its end must not grow the buffer (which
// copies what was read into one twice as large). A file whose size says nothing (as in /proc)
// and one past the limit are read in steps as before.
TEST_F(FileCommandsTest, ReadsAWholeFileIntoABufferOfItsSize) {
  std::string text;
  while (text.size() < 3 * 1024 * 1024)
    text += "Z\xC3\xBCrich \xE2\x80\x94 " + std::to_string(text.size());
  const fs::path file = home_ / "whole.txt";
  write(file, text);
  auto read = read_whole_file(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(*read == text);
  EXPECT_LT(read->capacity(), text.size() + 64 * 1024);

  write(file, "");
  auto empty = read_whole_file(file);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, "");

  auto status = read_whole_file("/proc/self/status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_NE(status->find("VmRSS:"), std::string::npos);

  write(file, text);
  auto capped = read_whole_file(file, text.size() - 1);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error(), "file too large");
  EXPECT_TRUE(read_whole_file(file, text.size()));
}

}  // namespace
}  // namespace tessaro::testing
