// Kept preview cuts and cuts made ahead of a press: a changed file never gets an earlier cut
// (the real ffmpeg), the kept cuts stay within their bounds, and cuts ahead run one at a time,
// give way to presses and end when the focus leaves their range (a stand-in tool that cuts only
// when the test lets it).
#include "lib/preview_cuts.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/preview_route.hpp"
#include "preview_fixture.hpp"

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

// What the answer sends: the whole of a kept cut, or a streamed one read to its end.
std::string bytes_of(const platform::MediaResponse& r) {
  if (r.feed) {
    std::string bytes;
    char chunk[4096];
    std::ptrdiff_t got = 0;
    while ((got = r.feed->read(chunk, sizeof chunk, nullptr)) > 0) bytes.append(chunk, got);
    EXPECT_EQ(got, 0) << "the stream failed";
    return bytes;
  }
  std::string bytes(r.length, '\0');
  EXPECT_EQ(::pread(r.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(r.length));
  return bytes;
}

std::string bytes_of_fd(int fd) {
  struct stat st {};
  EXPECT_EQ(::fstat(fd, &st), 0);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), st.st_size);
  ::close(fd);
  return bytes;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ---- What a changed file gets: the real ffmpeg ----

class PreviewCutsFfmpegTest : public PreviewMediaTest {
 protected:
  void SetUp() override {
    PreviewMediaTest::SetUp();
    video_ = home_ / "Shoot" / "Ana 1.mov";
    fs::create_directories(video_.parent_path());
    make({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=f=440:d=4",
          "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", video_.string()});
    grant_file(video_, true);
  }

  std::unique_ptr<PreviewCuts> make_cuts() {
    return std::make_unique<PreviewCuts>(
        vault(), std::make_unique<PreviewCache>(root_ / "cache"),
        [this](const std::vector<std::string>& args, int fd, platform::ToolStop& stop, int nice) {
          ++runs_;
          return platform::run_tool(ffmpeg_, args, fd, stop, nice);
        },
        log_);
  }

  fs::path video_;
  std::atomic<int> runs_ = 0;
  std::ostringstream log_;
};

void set_modified(const fs::path& p, timespec when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

timespec modified_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mtim;
}

TEST_F(PreviewCutsFfmpegTest, AFileChangedSinceItsCutIsCutAgainAndAnUnchangedOneIsNot) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool served_from_cache;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](const fs::path&) {}, true},
      {"touched",
       [](const fs::path& p) {
         timespec later = modified_of(p);
         later.tv_sec += 10;
         set_modified(p, later);
       },
       false},
      {"rewritten in place at the same size, its old time put back",
       [](const fs::path& p) {
         const timespec before = modified_of(p);
         const std::string bytes = read(p);
         const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
         ::close(fd);
         set_modified(p, before);
       },
       false},
      {"replaced by a copy renamed over it, its time kept",
       [](const fs::path& p) {
         const fs::path copy = p.parent_path() / "copy.mov";
         fs::copy_file(p, copy);
         set_modified(copy, modified_of(p));
         fs::rename(copy, p);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runs_ = 0;
    log_.str("");
    auto cuts = make_cuts();
    auto first = cuts->answer(query(video_, "1.000", "2.500"));
    ASSERT_EQ(first.status, 200) << first.message << log_.str();
    const std::string first_bytes = bytes_of(first);
    c.change(video_);
    auto second = cuts->answer(query(video_, "1.000", "2.500"));
    ASSERT_EQ(second.status, 200) << second.message << log_.str();
    EXPECT_EQ(runs_, c.served_from_cache ? 1 : 2);
    EXPECT_EQ(count_of(log_.str(), "[media] preview served from the cache: 1.000 to 2.500 s\n"),
              c.served_from_cache ? 1u : 0u)
        << log_.str();
    if (c.served_from_cache) {
      EXPECT_EQ(bytes_of(second), first_bytes);
    }
    // Another range of the same file is its own cut.
    auto other = cuts->answer(query(video_, "1.000", "2.000"));
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(runs_, c.served_from_cache ? 2 : 3);
  }
  // Each cache removed its cuts when it went.
  EXPECT_FALSE(fs::exists(root_ / "cache"));
}

TEST_F(PreviewCutsFfmpegTest, ACutAheadIsRefusedAsAPressWouldBeAndCutsNothing) {
  auto cuts = make_cuts();
  const fs::path outside = home_ / "Other" / "b.mov";
  write(outside, "not granted");
  const std::string denied =
      "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to "
      "choose this file and it will work.";
  auto press = cuts->answer(query(outside, "1.000", "2.000"));
  EXPECT_EQ(press.status, 403);
  EXPECT_EQ(press.message, denied);
  EXPECT_EQ(cuts->ahead(outside.string(), 1, 2, true), denied);
  EXPECT_EQ(cuts->ahead(video_.string(), 2, 1, true),
            "The range to play has no valid start and end time.");
  EXPECT_EQ(cuts->ahead(video_.string(), 0, 601, true),
            "This range is longer than 10 minutes. Only ranges of up to 10 minutes can be played.");
  EXPECT_EQ(cuts->ahead_in_line(), 0u);
  EXPECT_EQ(runs_, 0);
}

// A press answered through the kept cuts refuses, and hands ffmpeg the checked descriptor, as
// every preview does: nothing is cut or kept for a refusal or for media naming other files.
TEST_F(PreviewCutsFfmpegTest, APressIsCheckedAsEveryPreviewIs) {
  const std::string denied =
      "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to "
      "choose this file and it will work.";
  const fs::path other = video_.parent_path() / "B-roll.mov";
  fs::copy_file(video_, other);
  const fs::path playlist = video_.parent_path() / "clip.mov";
  write(playlist,
        "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + other.string() + "\n#EXT-X-ENDLIST\n");
  grant_file(playlist, true);
  struct Case {
    const char* what;
    std::string query;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"a file never picked", query(other, "0.000", "2.000"), 403, denied},
      {"a traversal out of the home folder",
       query(fs::path(home_.string() + "/../outside.mov"), "0.000", "2.000"), 403, denied},
      {"an end before the start", query(video_, "4.000", "2.000"), 400,
       "The range to play has no valid start and end time."},
      {"over ten minutes", query(video_, "0", "600.001"), 400,
       "This range is longer than 10 minutes. Only ranges of up to 10 minutes can be played."},
      {"another parameter", query(video_, "0", "2") + "&x=1", 400,
       "The preview address names no file and range"},
      {"a playlist naming another file", query(playlist, "0.000", "2.000"), 500,
       kPreviewFailedMessage},
  };
  auto cuts = make_cuts();
  for (const Case& c : cases) {
    auto answer = cuts->answer(c.query);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.message, c.message) << c.what;
    EXPECT_EQ(answer.fd, -1) << c.what;
  }
  EXPECT_EQ(runs_, 1);  // the playlist's, refused by ffmpeg's limits
  EXPECT_NE(log_.str().find("[ffmpeg] preview failed"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(root_ / "cache"));

  // A stand-in for ffmpeg renames a decoy over the path, then writes what it reads from the
  // descriptor it was handed as the cut (its last argument): the checked file's bytes.
  const std::string original = read(video_);
  ffmpeg_ = renaming_stand_in(video_);
  auto cut = cuts->answer(query(video_, "0.000", "1.000"));
  ASSERT_EQ(cut.status, 200) << cut.message << log_.str();
  EXPECT_TRUE(bytes_of(cut) == original) << "the cut is not the checked file's bytes";
  EXPECT_EQ(read(video_), "#EXTM3U\n");
}

TEST_F(PreviewCutsFfmpegTest, WithNoCacheFolderEachPressIsCutAndNothingIsLeftBehind) {
  const fs::path temp = root_ / "tmp";
  fs::create_directories(temp);
  ::setenv("TMPDIR", temp.c_str(), 1);
  PreviewCuts cuts(
      vault(), std::make_unique<PreviewCache>(fs::path()),
      [this](const std::vector<std::string>& args, int fd, platform::ToolStop& stop, int nice) {
        ++runs_;
        return platform::run_tool(ffmpeg_, args, fd, stop, nice);
      },
      log_);
  for (int press = 0; press < 2; ++press) {
    auto cut = cuts.answer(query(video_, "1.000", "2.000"));
    ASSERT_EQ(cut.status, 200) << cut.message << log_.str();
    EXPECT_GT(cut.length, 0u);
  }
  ::unsetenv("TMPDIR");
  EXPECT_EQ(runs_, 2);
  EXPECT_TRUE(fs::is_empty(temp));
}

// ---- A press streamed while its cut is written ----

// The top-level boxes of an MP4, in order.
std::vector<std::string> boxes_of(const std::string& bytes) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t size = (std::size_t{byte(0)} << 24) | (std::size_t{byte(1)} << 16) |
                             (std::size_t{byte(2)} << 8) | byte(3);
    names.push_back(bytes.substr(at + 4, 4));
    if (size < 8) break;
    at += size;
  }
  EXPECT_EQ(at, bytes.size()) << "the last box is cut short";
  return names;
}

class PreviewStreamTest : public PreviewCutsFfmpegTest {
 protected:
  void SetUp() override {
    PreviewCutsFfmpegTest::SetUp();
    // Each second a shade brighter: the first picture of a cut tells which second it shows.
    shades_ = home_ / "Shoot" / "Shades.mov";
    make({"-f", "lavfi", "-i",
          "color=c=black:s=320x240:r=25:d=4,geq=lum='60*floor(T)':cb=128:cr=128", "-f", "lavfi",
          "-i", "sine=f=440:d=4", "-c:v", "libx264", "-preset", "ultrafast", "-g", "100", "-c:a",
          "aac", "-shortest", shades_.string()});
    grant_file(shades_, true);
  }

  // The mean brightness of the first picture of `mp4`.
  int first_picture_shade(const std::string& mp4) {
    const fs::path file = root_ / "first.mp4";
    write(file, mp4);
    auto run = platform::run_tool(ffmpeg_, {"-v", "error", "-i", file.string(), "-frames:v", "1",
                                            "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    EXPECT_TRUE(run && run->exit_code == 0) << (run ? run->err : run.error());
    if (!run || run->out.empty()) return -1;
    long sum = 0;
    for (unsigned char c : run->out) sum += c;
    return static_cast<int>(sum / static_cast<long>(run->out.size()));
  }

  fs::path shades_;
};

TEST_F(PreviewStreamTest, AFirstPressStreamsWhatFfmpegWritesAndTheNextPressGetsTheSameCut) {
  auto cuts = make_cuts();
  auto streamed = cuts->answer(query(shades_, "2.000", "3.500"));
  ASSERT_EQ(streamed.status, 200) << streamed.message << log_.str();
  ASSERT_TRUE(streamed.feed) << "the first press was not streamed";
  EXPECT_EQ(streamed.fd, -1);
  EXPECT_EQ(streamed.content_type, "video/mp4");
  const std::string bytes = bytes_of(streamed);
  EXPECT_NE(log_.str().find("[media] preview streamed: 2.000 to 3.500 s\n"), std::string::npos)
      << log_.str();

  // Fragmented: the tracks first, then fragments of a few pictures each, and no index at the end
  // that would have to be written after the rest.
  const auto boxes = boxes_of(bytes);
  ASSERT_GE(boxes.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 4),
            (std::vector<std::string>{"ftyp", "moov", "moof", "mdat"}));
  for (std::size_t i = 2; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i], i % 2 == 0 ? "moof" : "mdat") << "box " << i;
  }
  // Its first picture is the range's first (2 s: shade 120), not the source's key picture
  // before it (0 s: shade 0) nor the second before (60).
  EXPECT_NEAR(first_picture_shade(bytes), 120, 8);

  // The complete cut is kept: the next press is served it without ffmpeg, byte for byte.
  auto again = cuts->answer(query(shades_, "2.000", "3.500"));
  ASSERT_EQ(again.status, 200);
  EXPECT_FALSE(again.feed);
  EXPECT_EQ(bytes_of(again), bytes);
  EXPECT_EQ(runs_, 1);
  EXPECT_NE(log_.str().find("[media] preview served from the cache: 2.000 to 3.500 s\n"),
            std::string::npos);
}

// For a page that cannot play fragments as they arrive: one plain MP4, cut whole and kept apart
// from the fragmented cut of the same range.
TEST_F(PreviewStreamTest, TheWholeFormIsOnePlainMp4KeptApart) {
  auto cuts = make_cuts();
  const std::string asked = query(shades_, "2.000", "3.500") + "&whole=1";
  auto whole = cuts->answer(asked);
  ASSERT_EQ(whole.status, 200) << whole.message << log_.str();
  EXPECT_FALSE(whole.feed);
  const std::string bytes = bytes_of(whole);
  const auto boxes = boxes_of(bytes);
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moov"), 1) << ::testing::PrintToString(boxes);
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "mdat"), 1);
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moof"), 0);
  EXPECT_NEAR(first_picture_shade(bytes), 120, 8);
  auto again = cuts->answer(asked);
  EXPECT_EQ(bytes_of(again), bytes);
  EXPECT_EQ(runs_, 1);
  auto streamed = cuts->answer(query(shades_, "2.000", "3.500"));
  EXPECT_TRUE(streamed.feed);
  EXPECT_EQ(runs_, 2);
  for (const char* bad : {"&whole=0", "&whole=1&whole=1", "&whole="}) {
    auto refused = cuts->answer(query(shades_, "2.000", "3.500") + bad);
    EXPECT_EQ(refused.status, 400) << bad;
    EXPECT_EQ(refused.message, "The preview address names no file and range") << bad;
  }
}

TEST_F(PreviewStreamTest, SoundAloneIsStreamedToo) {
  const fs::path sound = home_ / "Shoot" / "voice.m4a";
  make({"-f", "lavfi", "-i", "sine=f=440:d=3", "-c:a", "aac", sound.string()});
  grant_file(sound, true);
  auto cuts = make_cuts();
  auto streamed = cuts->answer(query(sound, "0.500", "2.500"));
  ASSERT_EQ(streamed.status, 200) << streamed.message << log_.str();
  ASSERT_TRUE(streamed.feed);
  const auto boxes = boxes_of(bytes_of(streamed));
  ASSERT_GE(boxes.size(), 6u) << "one fragment for two seconds of sound";
  EXPECT_EQ(boxes[1], "moov");
}

// A stand-in for ffmpeg that writes the start of a cut into its output (the last argument),
// then keeps it open until it is killed, as a long cut would; it leaves its process id in `pid`.
TEST_F(PreviewStreamTest, AStreamDroppedBeforeItsEndStopsItsFfmpegAndKeepsNothing) {
  const fs::path pid = root_ / "stand-in.pid";
  const fs::path stand_in = root_ / "bin" / "slow-ffmpeg";
  write(stand_in,
        "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\nexec >\"${last#file:}\"\n"
        "printf 'first bytes'\necho $$ > '" +
            pid.string() + "'\nexec sleep 60\n");
  fs::permissions(stand_in, fs::perms::owner_all);
  ffmpeg_ = stand_in;
  auto cuts = make_cuts();
  {
    auto streamed = cuts->answer(query(video_, "1.000", "3.000"));
    ASSERT_EQ(streamed.status, 200) << streamed.message << log_.str();
    ASSERT_TRUE(streamed.feed);
    char got[11];
    ASSERT_EQ(streamed.feed->read(got, sizeof got, nullptr), 11);
    EXPECT_EQ(std::string(got, 11), "first bytes");
    for (int i = 0; i < 500 && !fs::exists(pid); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(pid));
    // The page stopped reading: the shell drops its stream.
    streamed.feed->abandon();
    streamed.feed->wait_written();
  }
  const pid_t tool = std::stoi(read(pid));
  EXPECT_NE(::kill(tool, 0), 0) << "the stand-in still runs";
  EXPECT_NE(log_.str().find("[media] preview stream abandoned: 1.000 to 3.000 s\n"),
            std::string::npos)
      << log_.str();
  // Nothing kept, not even the pipe: the next press cuts again.
  EXPECT_TRUE(fs::is_empty(root_ / "cache"));
  ffmpeg_ = TESSARO_TEST_FFMPEG;
  auto again = cuts->answer(query(video_, "1.000", "3.000"));
  ASSERT_EQ(again.status, 200);
  EXPECT_TRUE(again.feed);
  EXPECT_EQ(runs_, 2);
}

// ---- The kept cuts' bounds ----

class PreviewCacheTest : public GrantsTest {
 protected:
  static PreviewKey key(int n) {
    return PreviewKey{FileStamp{1, static_cast<ino_t>(n), 10, 5, 5}, "s"};
  }

  // Makes the cut of `k` with `bytes` and returns what the answer would stream.
  static std::string make(PreviewCache& cache, const PreviewKey& k, const std::string& bytes) {
    auto found = cache.take(k);
    EXPECT_LT(found.fd, 0);
    EXPECT_TRUE(found.making);
    if (!found.making) return "";
    write(found.making->path(), bytes);
    return bytes_of_fd(found.making->keep());
  }

  static bool kept(PreviewCache& cache, const PreviewKey& k) {
    auto found = cache.take(k);  // a miss is abandoned at once
    if (found.fd >= 0) ::close(found.fd);
    return found.fd >= 0;
  }

  std::size_t files_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
};

TEST_F(PreviewCacheTest, KeepsTheMostRecentlyUsedCutsWithinItsCountAndBytes) {
  const fs::path folder = root_ / "cache";
  PreviewCache cache(folder, 100, 2);
  make(cache, key(1), "one");
  make(cache, key(2), "two");
  EXPECT_TRUE(kept(cache, key(1)));  // used: now the most recent
  make(cache, key(3), "three");
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.has(key(2)));
  EXPECT_TRUE(cache.has(key(1)));
  EXPECT_TRUE(cache.has(key(3)));
  EXPECT_EQ(files_in(folder), 2u);

  make(cache, key(4), std::string(60, 'a'));
  make(cache, key(5), std::string(60, 'b'));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 60u);
  EXPECT_TRUE(kept(cache, key(5)));
  // Larger than the whole bound: served once, never kept, nothing else pushed out.
  EXPECT_EQ(make(cache, key(6), std::string(150, 'c')), std::string(150, 'c'));
  EXPECT_FALSE(cache.has(key(6)));
  EXPECT_TRUE(cache.has(key(5)));
  EXPECT_EQ(files_in(folder), 1u);
  // An empty cut is no cut.
  auto empty = cache.take(key(7));
  ASSERT_TRUE(empty.making);
  EXPECT_EQ(empty.making->keep(), -1);
  EXPECT_FALSE(cache.has(key(7)));
}

TEST_F(PreviewCacheTest, KeptCutsAreRemovedWhenItGoesAndLeftoversWhenItStarts) {
  const fs::path folder = root_ / "cache";
  write(folder / "cut-left.mp4", "from a crash");
  write(folder / "notes.txt", "not the cache's");
  {
    PreviewCache cache(folder);
    EXPECT_FALSE(fs::exists(folder / "cut-left.mp4"));
    make(cache, key(1), "one");
    EXPECT_EQ(files_in(folder), 2u);
    // A cut removed behind the cache's back is made again.
    for (const auto& item : fs::directory_iterator(folder)) {
      if (item.path().filename() != "notes.txt") fs::remove(item.path());
    }
    EXPECT_FALSE(kept(cache, key(1)));
    EXPECT_EQ(make(cache, key(1), "again"), "again");
  }
  EXPECT_EQ(files_in(folder), 1u);
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

TEST_F(PreviewCacheTest, ASecondAskerWaitsForTheCutBeingMadeAndTakesOverAnAbandonedOne) {
  PreviewCache cache(root_ / "cache");
  for (const bool abandon : {false, true}) {
    SCOPED_TRACE(abandon ? "abandoned" : "kept");
    const PreviewKey k = key(abandon ? 2 : 1);
    auto first = cache.take(k);
    ASSERT_TRUE(first.making);
    auto second = std::async(std::launch::async, [&] { return cache.take(k); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    write(first.making->path(), "made");
    if (abandon) {
      first.making.reset();
    } else {
      ::close(first.making->keep());
    }
    auto found = second.get();
    if (abandon) {
      EXPECT_LT(found.fd, 0);
      EXPECT_TRUE(found.making);
    } else {
      ASSERT_GE(found.fd, 0);
      EXPECT_EQ(bytes_of_fd(found.fd), "made");
    }
  }
}

// ---- Cuts ahead: a stand-in tool ----

// Cuts the range whose start the test lets finish (writing "cut <start>"), or ends killed when
// stopped; remembers what ran, at what niceness, and the most that ran at once.
class FakeTool {
 public:
  Result<platform::ToolOutput> operator()(const std::vector<std::string>& args, int,
                                          platform::ToolStop& stop, int niceness) {
    const std::string start = args[std::find(args.begin(), args.end(), "-ss") - args.begin() + 1];
    const std::string output = args.back().substr(5);  // after "file:"
    std::unique_lock lock(mutex_);
    started_.push_back(start);
    niceness_[start] = niceness;
    most_ = std::max(most_, ++running_);
    changed_.notify_all();
    while (!allowed_.count(start) && !stop.stopped()) changed_.wait_for(lock, 2ms);
    --running_;
    platform::ToolOutput out;
    if (stop.stopped()) {
      stopped_.push_back(start);
      changed_.notify_all();
      return out;
    }
    std::ofstream(output, std::ios::binary | std::ios::trunc) << "cut " << start;
    out.exited = true;
    out.exit_code = 0;
    changed_.notify_all();
    return out;
  }
  void allow(const std::string& start) {
    std::lock_guard lock(mutex_);
    allowed_.insert(start);
    changed_.notify_all();
  }
  // Waits until `n` runs have started; the starts, in order.
  std::vector<std::string> started(std::size_t n) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, 20s, [&] { return started_.size() >= n; }))
        << "only " << started_.size() << " of " << n << " runs started";
    return started_;
  }
  std::vector<std::string> stopped(std::size_t n) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, 20s, [&] { return stopped_.size() >= n; }));
    return stopped_;
  }
  void idle() {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, 20s, [&] { return running_ == 0; }));
  }
  int most() {
    std::lock_guard lock(mutex_);
    return most_;
  }
  int niceness(const std::string& start) {
    std::lock_guard lock(mutex_);
    return niceness_.at(start);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  std::vector<std::string> stopped_;
  std::set<std::string> allowed_;
  std::map<std::string, int> niceness_;
  int running_ = 0;
  int most_ = 0;
};

class PreviewAheadTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    media_ = home_ / "Shoot" / "a.mov";
    write(media_, "media");
    grant_file(media_, true);
    cuts_ = std::make_unique<PreviewCuts>(
        vault(), std::make_unique<PreviewCache>(root_ / "cache"),
        [this](const std::vector<std::string>& args, int fd, platform::ToolStop& stop, int nice) {
          return tool_(args, fd, stop, nice);
        },
        log_);
  }
  void TearDown() override {
    cuts_.reset();
    GrantsTest::TearDown();
  }
  // Range n runs from n to n + 1 seconds.
  void ahead(int n, bool first = false) {
    EXPECT_EQ(cuts_->ahead(media_.string(), n, n + 1, first), std::nullopt);
  }
  std::future<platform::MediaResponse> press(int n) {
    return std::async(std::launch::async, [this, n] {
      return cuts_->answer(
          query(media_, std::to_string(n) + ".000", std::to_string(n + 1) + ".000"));
    });
  }
  // Waits for the worker to take finished ranges out of its line.
  std::size_t line_when_settled() {
    for (int i = 0; i < 2000 && cuts_->ahead_in_line() != 0; ++i) std::this_thread::sleep_for(10ms);
    return cuts_->ahead_in_line();
  }
  static std::string at(int n) { return std::to_string(n) + ".000"; }

  fs::path media_;
  FakeTool tool_;
  std::ostringstream log_;
  std::unique_ptr<PreviewCuts> cuts_;
};

TEST_F(PreviewAheadTest,
       CutsAheadOneAtATimeTheNeighboursAtALowerPriorityAndThePressIsServedFromTheCut) {
  ahead(1, true);
  ahead(2);
  ahead(3);
  EXPECT_EQ(tool_.started(1), std::vector<std::string>{at(1)});
  tool_.allow(at(1));
  EXPECT_EQ(tool_.started(2), (std::vector<std::string>{at(1), at(2)}));
  tool_.allow(at(2));
  tool_.allow(at(3));
  EXPECT_EQ(tool_.started(3), (std::vector<std::string>{at(1), at(2), at(3)}));
  tool_.idle();
  EXPECT_EQ(tool_.most(), 1);
  EXPECT_EQ(tool_.niceness(at(1)), 0);  // the focused clip
  EXPECT_EQ(tool_.niceness(at(2)), kPreviewAheadNiceness);
  EXPECT_EQ(tool_.niceness(at(3)), kPreviewAheadNiceness);

  auto answer = press(2).get();
  ASSERT_EQ(answer.status, 200) << log_.str();
  EXPECT_EQ(bytes_of(answer), "cut " + at(2));
  EXPECT_EQ(tool_.started(3).size(), 3u);
  EXPECT_NE(log_.str().find("[media] preview served from the cache: 2.000 to 3.000 s\n"),
            std::string::npos);
  // A range already cut is not cut again.
  ahead(3, true);
  EXPECT_EQ(cuts_->ahead_in_line(), 0u);
}

TEST_F(PreviewAheadTest, ALineOfThreeDropsWhatTheFocusLeftAndStopsItsCut) {
  ahead(1, true);
  EXPECT_EQ(tool_.started(1), std::vector<std::string>{at(1)});
  ahead(2);
  ahead(3);
  ahead(4);  // one too many: the oldest, running, goes
  EXPECT_EQ(tool_.stopped(1), std::vector<std::string>{at(1)});
  EXPECT_EQ(tool_.started(2)[1], at(2));
  EXPECT_LE(cuts_->ahead_in_line(), kPreviewsAhead);
  // The focus moved: the line starts again and the running cut of another range stops.
  ahead(7, true);
  EXPECT_EQ(tool_.stopped(2), (std::vector<std::string>{at(1), at(2)}));
  EXPECT_EQ(tool_.started(3)[2], at(7));
  tool_.allow(at(7));
  EXPECT_EQ(line_when_settled(), 0u);
  // A new line that starts with the range being cut keeps that cut.
  ahead(8, true);
  EXPECT_EQ(tool_.started(4)[3], at(8));
  ahead(8, true);
  ahead(9);
  tool_.allow(at(8));
  tool_.allow(at(9));
  EXPECT_EQ(tool_.started(5)[4], at(9));
  tool_.idle();
  EXPECT_EQ(tool_.stopped(2).size(), 2u);
}

TEST_F(PreviewAheadTest, APressOfAnotherRangeGoesFirstAndTheCutAheadWaitsForItsEnd) {
  ahead(1, true);
  EXPECT_EQ(tool_.started(1), std::vector<std::string>{at(1)});
  auto pressed = press(5);
  EXPECT_EQ(tool_.stopped(1), std::vector<std::string>{at(1)});
  EXPECT_EQ(tool_.started(2)[1], at(5));
  EXPECT_EQ(tool_.niceness(at(5)), 0);
  tool_.allow(at(5));
  EXPECT_EQ(pressed.get().status, 200);
  // Then the range left in line is cut again from its start.
  EXPECT_EQ(tool_.started(3)[2], at(1));
  tool_.allow(at(1));
  EXPECT_EQ(line_when_settled(), 0u);
  EXPECT_EQ(tool_.most(), 1);
}

TEST_F(PreviewAheadTest, APressOfTheRangeBeingCutAheadWaitsForThatCut) {
  ahead(1, true);
  EXPECT_EQ(tool_.started(1), std::vector<std::string>{at(1)});
  auto pressed = press(1);
  EXPECT_EQ(pressed.wait_for(50ms), std::future_status::timeout);
  tool_.allow(at(1));
  auto answer = pressed.get();
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(bytes_of(answer), "cut " + at(1));
  EXPECT_EQ(tool_.started(1).size(), 1u);
  EXPECT_EQ(tool_.stopped(0).size(), 0u);
}

// The press plays the cut ahead as it is written: the focus moving on (to the next row, as an
// editor reads along) neither stops it nor drops it, and the new focus waits its turn.
TEST_F(PreviewAheadTest, ACutAheadBeingPlayedIsNotStoppedWhenTheFocusMovesOn) {
  ahead(1, true);
  EXPECT_EQ(tool_.started(1), std::vector<std::string>{at(1)});
  auto pressed = press(1);
  // The press waits for the cut's first bytes, having found it.
  EXPECT_EQ(pressed.wait_for(200ms), std::future_status::timeout);
  ahead(7, true);
  EXPECT_EQ(tool_.started(1).size(), 1u);
  tool_.allow(at(1));
  auto answer = pressed.get();
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(bytes_of(answer), "cut " + at(1));
  EXPECT_EQ(tool_.stopped(0).size(), 0u);
  EXPECT_EQ(tool_.started(2)[1], at(7));
  tool_.allow(at(7));
  EXPECT_EQ(line_when_settled(), 0u);
  EXPECT_EQ(tool_.stopped(0).size(), 0u);
}

}  // namespace
}  // namespace tessaro::testing
