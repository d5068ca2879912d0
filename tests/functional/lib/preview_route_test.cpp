// Short cuts of granted media made by the real ffmpeg: the range only, a picture only where the
// media has one, nothing left behind, and every refusal before ffmpeg runs.
#include "lib/preview_route.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <string>

#include "platform/tool_runner.hpp"
#include "preview_fixture.hpp"

namespace tessaro::testing {
namespace {

// Asks answer_preview for cuts of media files built on the spot and checks the status, message and
// descriptor it answers with. The fixture makes one film and one sound file, grants both, and
// points TMPDIR at a folder of its own, so a test can see whether a cut left anything there. Tests
// then build a query string, call answer_preview with the vault, a tool path and the log, and
// either probe the bytes behind the descriptor or compare the refusal. Files must exist and be
// granted before the call, and the shared log is cleared wherever one test checks it for several
// cases.
const std::string kDenied =
    "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to "
    "choose this file and it will work.";
const std::string kBadTimes = "The range to play has no valid start and end time.";
const std::string kTooLong =
    "This range is longer than 10 minutes. Only ranges of up to 10 minutes can be played.";

// TMPDIR belongs to the whole process, not to this object, so two tests of this fixture must not
// run at once in one process.
class PreviewRouteTest : public PreviewMediaTest {
 protected:
  void SetUp() override {
    // Has to come first: the base sets ffmpeg_, which make() below runs.
    PreviewMediaTest::SetUp();
    temp_ = root_ / "tmp";
    fs::create_directories(temp_);
    ::setenv("TMPDIR", temp_.c_str(), 1);
    // The names carry a space, an ampersand and a hash on purpose. Unencoded, the ampersand would
    // end the path parameter early; percent_encoded turns "Shoot & Co" into "Shoot%20%26%20Co", so
    // these tests also cover the decoding.
    shoot_ = home_ / "Shoot & Co";
    fs::create_directories(shoot_);
    video_ = shoot_ / "Ana #1.mov";
    sound_ = shoot_ / "Ana sound.wav";
    // The picture is 1280 wide, twice what the cut is expected to have, so a cut that was merely
    // copied would be noticed.
    make({"-f", "lavfi", "-i", "testsrc=s=1280x720:r=25:d=6", "-f", "lavfi", "-i", "sine=f=440:d=6",
          "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", video_.string()});
    make({"-f", "lavfi", "-i", "sine=f=440:d=6", sound_.string()});
    // The two files are granted by themselves and not their folder, so another file beside them
    // still counts as never picked.
    grant_file(video_, true);
    grant_file(sound_, true);
  }
  // Left set, TMPDIR would send later tests in this process to this test's folder.
  void TearDown() override {
    ::unsetenv("TMPDIR");
    PreviewMediaTest::TearDown();
  }

  // What ffprobe says of the bytes a response would stream: "codec_type=..., width=..." lines
  // and the duration.
  std::string probe(platform::MediaResponse& r) {
    const fs::path copy = root_ / "cut.mp4";
    std::string bytes(r.length, '\0');
    // pread takes its own offset and leaves the descriptor's position alone, so the bytes can be
    // read again afterwards.
    EXPECT_EQ(::pread(r.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(r.length));
    // The copy goes beside temp_, not into it, so that temp_is_empty() still speaks for the cut
    // alone after a probe.
    write(copy, bytes);
    // canonical follows links: where ffmpeg is a link in a folder of commands, ffprobe is looked
    // for beside the real program.
    const fs::path ffprobe = fs::canonical(ffmpeg_).parent_path() / "ffprobe";
    // nw=1 leaves out the section wrappers, which gives the bare key=value lines the tests search.
    // Within a stream ffprobe prints codec_name before codec_type, whatever order is asked for
    // here, and the searches rely on that.
    auto run = platform::run_tool(ffprobe, {"-v", "error", "-show_entries",
                                            "stream=codec_type,codec_name,width:format=duration",
                                            "-of", "default=nw=1", copy.string()});
    EXPECT_TRUE(run && run->exit_code == 0);
    return run ? run->out : "";
  }

  static double duration_of(const std::string& probed) {
    // "duration=" is nine characters, so the number starts at at + 9 and stod stops at the line's
    // end: "duration=2.500000" gives 2.5. Without such a line the result is -1, which no expected
    // length comes near.
    const auto at = probed.find("duration=");
    return at == std::string::npos ? -1 : std::stod(probed.substr(at + 9));
  }

  bool temp_is_empty() const { return fs::is_empty(temp_); }

  fs::path temp_;
  fs::path shoot_;
  fs::path video_;
  fs::path sound_;
  std::ostringstream log_;
};

TEST_F(PreviewRouteTest, CutsTheRangeOfAVideoSmallAndLeavesNothingBehind) {
  auto cut = answer_preview(vault(), ffmpeg_, query(video_, "2.000", "4.500"), log_);
  ASSERT_EQ(cut.status, 200) << cut.message << log_.str();
  EXPECT_EQ(cut.content_type, "video/mp4");
  // Offset 0 and a length equal to the size mean that the response covers the whole cut, not a
  // part of it.
  EXPECT_EQ(cut.offset, 0u);
  EXPECT_EQ(cut.length, cut.size);
  const std::string probed = probe(cut);
  EXPECT_NE(probed.find("codec_name=h264\ncodec_type=video\nwidth=640"), std::string::npos)
      << probed;
  EXPECT_NE(probed.find("codec_name=aac\ncodec_type=audio"), std::string::npos) << probed;
  // 4.5 - 2.0 = 2.5 s. The tolerance is there because a cut ends on whole pictures, 0.04 s apart
  // at 25 a second, and on whole blocks of sound.
  EXPECT_NEAR(duration_of(probed), 2.5, 0.1) << probed;
  // The name is gone at once; the bytes live only as long as the response's descriptor.
  EXPECT_TRUE(temp_is_empty());
}

TEST_F(PreviewRouteTest, CutsSoundAloneWhenTheMediaHasNoPicture) {
  auto cut = answer_preview(vault(), ffmpeg_, query(sound_, "1", "2.25"), log_);
  ASSERT_EQ(cut.status, 200) << cut.message << log_.str();
  const std::string probed = probe(cut);
  EXPECT_EQ(probed.find("codec_type=video"), std::string::npos) << probed;
  EXPECT_NE(probed.find("codec_type=audio"), std::string::npos) << probed;
  // 2.25 - 1 = 1.25 s. The times are sent without a fixed number of decimals, so this also shows
  // that such forms are accepted.
  EXPECT_NEAR(duration_of(probed), 1.25, 0.1) << probed;
}

TEST_F(PreviewRouteTest, RefusesBeforeCuttingWithTheMessageThatSaysWhy) {
  // The same bytes as the granted film, in the same folder: the missing grant is the one thing
  // that can get it refused.
  const fs::path other = shoot_ / "B-roll.mov";
  fs::copy_file(video_, other);
  const fs::path outside = root_ / "elsewhere.mov";
  fs::copy_file(video_, outside);
  fs::create_directories(home_ / "Links");
  grant_folder(home_ / "Links");
  // The link lies inside a granted folder while its target lies outside home, so the refusal shows
  // that the target counts and not the link's own place.
  fs::create_symlink(outside, home_ / "Links" / "escape.mov");
  struct Case {
    const char* what;
    std::string query;
    int status;
    std::string message;
  };
  // For queries that cannot be read at all. A time such as -1 is a readable number and gets
  // kBadTimes instead, while 1e3 and inf are not accepted as numbers and get this message.
  const std::string none = "The preview address names no file and range";
  // The second case pins an order: a file never picked, asked for with bad times, gets 403 and not
  // 400, so the grant is judged before the range. The paths with ".." reach the query as written,
  // since joining paths does not fold them. The case without an end is spelled out by hand because
  // query() writes both times.
  const Case cases[] = {
      {"a file never picked", query(other, "0", "2"), 403, kDenied},
      {"a file never picked, with times it would not cut", query(other, "5", "1"), 403, kDenied},
      {"a traversal out of the granted file's folder",
       query(shoot_ / ".." / "Shoot & Co" / "B-roll.mov", "0", "2"), 403, kDenied},
      {"a traversal out of the home folder",
       query(shoot_.string() + "/../../elsewhere.mov", "0", "2"), 403, kDenied},
      {"a link inside a granted tree pointing outside home",
       query(home_ / "Links" / "escape.mov", "0", "2"), 403, kDenied},
      {"the grant store itself", query(store_file(), "0", "2"), 403, kDenied},
      {"a granted folder", query(home_ / "Links", "0", "2"), 403, kDenied},
      {"an end before the start", query(video_, "4", "2"), 400, kBadTimes},
      {"an empty range", query(video_, "2", "2"), 400, kBadTimes},
      {"a negative start", query(video_, "-1", "2"), 400, kBadTimes},
      {"over ten minutes", query(video_, "0", "600.001"), 400, kTooLong},
      {"a time that is not a number", query(video_, "0", "two"), 400, none},
      {"a time in exponent form", query(video_, "0", "1e3"), 400, none},
      {"an infinite time", query(video_, "0", "inf"), 400, none},
      {"no end", "path=" + percent_encoded(video_.string()) + "&start=0", 400, none},
      {"a parameter twice", query(video_, "0", "2") + "&end=3", 400, none},
      {"another parameter", query(video_, "0", "2") + "&x=1", 400, none},
      {"an option for ffmpeg in place of a time", query(video_, "-i", "2"), 400, none},
  };
  for (const auto& c : cases) {
    auto answer = answer_preview(vault(), ffmpeg_, c.query, log_);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.message, c.message) << c.what;
    EXPECT_EQ(answer.fd, -1) << c.what;
  }
  EXPECT_TRUE(temp_is_empty());
}

// A granted name says nothing of what the file holds. A playlist or a concatenation script named
// like a film would have ffmpeg play media the user never granted: ungranted films elsewhere in
// the home folder and beside the granted file.
TEST_F(PreviewRouteTest, MediaThatNamesOtherFilesIsNotPlayed) {
  // A real, playable film: if ffmpeg did follow the name, the cut would succeed and the test would
  // fail. With a missing file the case would pass for the wrong reason.
  const fs::path elsewhere = home_ / "Videos" / "other.mp4";
  fs::create_directories(elsewhere.parent_path());
  make({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=3", "-f", "lavfi", "-i", "sine=f=880:d=3",
        "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", "-movflags",
        "+faststart", elsewhere.string()});
  fs::copy_file(elsewhere, shoot_ / "Secret.mp4");
  // The smallest playlist that would play: one entry of 3 seconds, the length of the film made
  // above.
  const auto playlist = [](const std::string& entry) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + entry + "\n#EXT-X-ENDLIST\n";
  };
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"a playlist naming a file address", playlist("file://" + elsewhere.string())},
      {"a playlist naming an absolute path", playlist(elsewhere.string())},
      {"a playlist naming a relative path", playlist("../Videos/other.mp4")},
      {"a concatenation script", "ffconcat version 1.0\nfile Secret.mp4\n"},
  };
  const fs::path clip = shoot_ / "clip.mov";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the failure logged for an earlier case would satisfy the log check of a later
    // one.
    log_.str("");
    write(clip, c.content);
    // The clip itself is granted, so the request gets past the grant check. The 500 below, rather
    // than a 403, shows that the refusal came when ffmpeg tried to open it.
    grant_file(clip, true);
    auto answer = answer_preview(vault(), ffmpeg_, query(clip, "0", "2"), log_);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.message, kPreviewFailedMessage);
    EXPECT_EQ(answer.fd, -1);
    EXPECT_NE(log_.str().find("[ffmpeg] preview failed"), std::string::npos);
    EXPECT_TRUE(temp_is_empty());
  }
}

// ffmpeg reads the file that was checked: another renamed over its path meanwhile does not
// take its place. The stand-in for ffmpeg renames a decoy over the path, then writes what it
// reads from the descriptor it was handed as the cut (its last argument).
TEST_F(PreviewRouteTest, FfmpegReadsTheCheckedFileWhateverIsRenamedOverItsPath) {
  const std::string original = read(video_);
  const fs::path stand_in = renaming_stand_in(video_);
  auto cut = answer_preview(vault(), stand_in, query(video_, "0", "1"), log_);
  ASSERT_EQ(cut.status, 200) << cut.message << log_.str();
  std::string bytes(cut.length, '\0');
  EXPECT_EQ(::pread(cut.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(cut.length));
  // Compared inside EXPECT_TRUE so that a failure does not print two whole films.
  EXPECT_TRUE(bytes == original) << "the cut is not the checked file's bytes";
  EXPECT_EQ(read(video_), "#EXTM3U\n");  // the rename did happen
  ::close(cut.fd);
}

// Every kind of media the application takes still plays: its container passes the limits on
// what ffmpeg may open.
TEST_F(PreviewRouteTest, EveryKindOfMediaTheApplicationTakesIsPlayed) {
  const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1"};
  const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=f=440:d=1"};
  struct Case {
    const char* name;
    bool has_picture;
    // Options the encoders need: yuv420p because testsrc makes RGB pictures, which H.264 would
    // otherwise store in a less widely played form, and 48000 because ffmpeg's MXF writer takes
    // sound at that rate. The realtime deadline just makes the WebM encoding quick.
    std::vector<std::string> options;
  } cases[] = {
      {"a.mp4", true, {"-pix_fmt", "yuv420p"}},
      {"a.mov", true, {"-pix_fmt", "yuv420p"}},
      {"a.m4v", true, {"-pix_fmt", "yuv420p"}},
      {"a.mkv", true, {"-pix_fmt", "yuv420p"}},
      {"a.webm", true, {"-deadline", "realtime"}},
      {"a.avi", true, {}},
      {"a.mxf", true, {"-ar", "48000"}},
      {"a.m4a", false, {}},
      {"a.wav", false, {}},
      {"a.mp3", false, {}},
      {"a.aac", false, {}},
      {"a.flac", false, {}},
      {"a.ogg", false, {}},
      {"a.oga", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = shoot_ / c.name;
    std::vector<std::string> args = tone;
    // Goes in front of the tone because ffmpeg wants all inputs before the options of the output.
    // The container and codecs then follow from the file's extension.
    if (c.has_picture) args.insert(args.begin(), picture.begin(), picture.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-shortest", file.string()});
    make(args);
    grant_file(file, true);
    auto cut = answer_preview(vault(), ffmpeg_, query(file, "0", "0.5"), log_);
    EXPECT_EQ(cut.status, 200) << cut.message << log_.str();
    if (cut.status != 200) continue;
    const std::string probed = probe(cut);
    // Compares both ways: a film must keep its picture, and sound alone must not gain one.
    EXPECT_EQ(probed.find("codec_type=video") != std::string::npos, c.has_picture) << probed;
    EXPECT_NE(probed.find("codec_type=audio"), std::string::npos) << probed;
    ::close(cut.fd);
  }
}

// What is on disk where the page may not read is not the page's to learn: a path that is there
// and one that is not are refused alike.
TEST_F(PreviewRouteTest, AnUngrantedPathIsRefusedAlikeWhetherItIsThereOrNot) {
  const fs::path outside = root_ / "Elsewhere";
  fs::create_directories(outside);
  write(outside / "there.mov", "x");
  write(home_ / "Private" / "there.mov", "x");
  fs::create_directories(home_ / "Links");
  grant_folder(home_ / "Links");
  fs::create_symlink(outside, home_ / "Links" / "out");
  fs::create_symlink(outside / "there.mov", home_ / "Links" / "to-there.mov");
  fs::create_symlink(outside / "gone.mov", home_ / "Links" / "to-gone.mov");
  // A link to a folder that does not exist, so a path below it cannot be resolved to a real place.
  fs::create_symlink(outside / "Gone", home_ / "Links" / "to-gone-folder");
  struct Pair {
    const char* what;
    fs::path there;
    fs::path missing;
  };
  // In the pair through a name that is not there, folding the dots as text would turn
  // Links/Gone/../../Private/there.mov into Private/there.mov, which exists. On disk the walk
  // stops at Gone, so the path counts as missing, yet the answer must be the same.
  const Pair pairs[] = {
      {"in the home folder", home_ / "Private" / "there.mov", home_ / "Private" / "gone.mov"},
      {"in a folder that is not there", home_ / "Private" / "there.mov",
       home_ / "Nowhere" / "gone.mov"},
      {"outside the home folder", outside / "there.mov", outside / "gone.mov"},
      {"through a folder link out of a granted folder", home_ / "Links" / "out" / "there.mov",
       home_ / "Links" / "out" / "gone.mov"},
      {"through a file link out of a granted folder", home_ / "Links" / "to-there.mov",
       home_ / "Links" / "to-gone.mov"},
      {"below a link out of a granted folder to a folder that is not there",
       home_ / "Links" / "out" / "there.mov", home_ / "Links" / "to-gone-folder" / "x.mov"},
      {"back out of a granted folder", home_ / "Links" / ".." / "Private" / "there.mov",
       home_ / "Links" / ".." / "Private" / "gone.mov"},
      {"out of a granted folder through a name that is not there",
       home_ / "Links" / ".." / "Private" / "there.mov",
       home_ / "Links" / "Gone" / ".." / ".." / "Private" / "there.mov"},
      {"in the application's data", store_file(), app_data_ / "state" / "gone.json"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    // These two guard the table: if the setup went wrong and both paths were missing, the answers
    // would agree and prove nothing.
    ASSERT_TRUE(fs::exists(p.there));
    ASSERT_FALSE(fs::exists(p.missing));
    auto there = answer_preview(vault(), ffmpeg_, query(p.there, "0", "2"), log_);
    auto missing = answer_preview(vault(), ffmpeg_, query(p.missing, "0", "2"), log_);
    EXPECT_EQ(there.status, 403);
    EXPECT_EQ(there.message, kDenied);
    // A 404 here would tell the page that nothing is at that path, so status and message must both
    // match those of the file that exists.
    EXPECT_EQ(missing.status, there.status);
    EXPECT_EQ(missing.message, there.message);
  }
}

// The page named a file it was given; that it is gone is what the editor needs to hear.
TEST_F(PreviewRouteTest, AGrantedFileThatIsGoneSaysSo) {
  const std::string gone = "Path validation failed: No such file or directory";
  fs::create_directories(home_ / "Project");
  grant_folder(home_ / "Project");
  // Removed after SetUp granted it, so the grant is still there while the file is not.
  fs::remove(video_);
  struct Case {
    const char* what;
    fs::path path;
  };
  // In the last case the folder is missing as well as the file. It still lies under the granted
  // Project, so the answer is 404 and not the 403 of an ungranted path.
  const Case cases[] = {
      {"a granted file since removed", video_},
      {"a missing file in a granted folder", home_ / "Project" / "gone.mov"},
      {"a missing file in a missing folder of a granted folder",
       home_ / "Project" / "Day 2" / "gone.mov"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = answer_preview(vault(), ffmpeg_, query(c.path, "0", "2"), log_);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.message, gone);
  }
}

// Nothing writes to the pipe: opening it the usual way would hold the worker for ever.
TEST_F(PreviewRouteTest, APipeInAGrantedFolderIsRefusedWithoutWaiting) {
  // With the folder granted, the pipe is not refused for want of a grant but for not being a
  // regular file.
  grant_folder(shoot_);
  const fs::path pipe = shoot_ / "pipe.mov";
  // Mode 0600 lets the owner open it, so file permissions do not explain the refusal either.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto answer = answer_preview(vault(), ffmpeg_, query(pipe, "0", "2"), log_);
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.message, kDenied);
  EXPECT_EQ(answer.fd, -1);
  EXPECT_TRUE(temp_is_empty());
}

TEST_F(PreviewRouteTest, ExactlyTenMinutesIsAllowed) {
  // The limit itself is allowed: 600 passes here, while 600.001 is refused in the cases above.
  EXPECT_EQ(preview_range_problem(0, 600), std::nullopt);
  // 4200 - 3600 = 600: the length of the range counts, not how far into the film it ends.
  EXPECT_EQ(preview_range_problem(3600, 4200), std::nullopt);
}

TEST_F(PreviewRouteTest, AFileFfmpegCannotReadIsReportedAndLogged) {
  const fs::path broken = shoot_ / "Broken.mov";
  // Plain text under a film's name, granted like any other file: it passes the checks before the
  // cut and fails in ffmpeg.
  write(broken, "not a film");
  grant_file(broken, true);
  auto answer = answer_preview(vault(), ffmpeg_, query(broken, "0", "2"), log_);
  EXPECT_EQ(answer.status, 500);
  // Spelled out rather than taken from kPreviewFailedMessage, so a change to the wording the user
  // sees shows up here.
  EXPECT_EQ(answer.message,
            "The media file could not be prepared for playing. See app logs for details.");
  EXPECT_NE(log_.str().find("[ffmpeg] preview failed"), std::string::npos);
  // A cut that fails must clean up after itself just as a finished one does.
  EXPECT_TRUE(temp_is_empty());
}

}  // namespace
}  // namespace tessaro::testing
