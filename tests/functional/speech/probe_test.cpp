// The probe against the real ffprobe, on media made here with ffmpeg: camera files with a start
// timecode, a broadcast WAV, a file without timecode, and files that must be refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "grants/path_policy.hpp"
#include "speech/media_probe.hpp"
#include "speech_fixture.hpp"

namespace tessaro::testing {
namespace {

// The files are made in home but not granted, so each test decides when access begins by calling
// grant_folder or grant_file.
class ProbeTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a missing ffmpeg gives this
    // one message instead of a row of failed recipes.
    ASSERT_STRNE(TESSARO_TEST_FFMPEG, "") << "ffmpeg is needed (Debian package ffmpeg)";
    ffprobe_ = ffprobe_beside(TESSARO_TEST_FFMPEG);
    ASSERT_TRUE(fs::exists(ffprobe_)) << ffprobe_;
  }

  // Made in the granted Films folder of home with ffmpeg's test sources.
  fs::path make(const std::string& name, const std::string& recipe) {
    const fs::path path = home_ / "Films" / name;
    fs::create_directories(path.parent_path());
    // The recipe goes through the shell as it stands, so an argument with a special character
    // needs its own quotes. The drop-frame timecode 01:00:00;00 is quoted because the shell would
    // end the command at the semicolon.
    const std::string command = std::string(TESSARO_TEST_FFMPEG) +
                                " -nostdin -hide_banner -loglevel error " + recipe + " -y '" +
                                path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  Result<MediaFacts> probe(const fs::path& path) {
    return probe_media(*vault_, ffprobe_, path.string(), log_);
  }

  fs::path ffprobe_;
  std::ostringstream log_;
};

// 24000/1001 is about 23.976024, the exact form of the rate that the probe reports as 23.976.
const std::string kPicture2398 = "-f lavfi -i testsrc=size=64x48:rate=24000/1001:duration=1 ";
const std::string kTone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 ";

TEST_F(ProbeTest, ReadsCameraTimecodeAndSound) {
  const fs::path a =
      make("A001.mov", kPicture2398 + kTone + "-timecode 14:09:42:00 -pix_fmt yuv420p -shortest");
  // The semicolon before the frames marks drop-frame counting, which goes with 30000/1001, about
  // 29.97 frames a second.
  const fs::path b = make("B001.mov",
                          "-f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=1 "
                          "-f lavfi -i sine=sample_rate=48000:duration=1 -ac 2 "
                          "-timecode '01:00:00;00' -pix_fmt yuv420p -shortest");
  // The time reference counts samples since midnight: 2448000000 / 48000 = 51000 seconds, or
  // 14:10:00.
  const fs::path wav =
      make("sound.wav", kTone + "-ac 1 -write_bext 1 -metadata time_reference=2448000000");
  const fs::path plain = make("plain.mp4", kPicture2398 + kTone + "-pix_fmt yuv420p -shortest");
  grant_folder(home_ / "Films");

  auto facts = probe(a);
  ASSERT_TRUE(facts) << facts.error() << log_.str();
  EXPECT_TRUE(facts->has_video);
  // An exact comparison: the probe must hand over the rounded rate and not the quotient 23.976024.
  EXPECT_EQ(facts->frame_rate, 23.976);
  ASSERT_TRUE(facts->start_timecode);
  EXPECT_EQ(facts->start_timecode->text, "14:09:42:00");
  EXPECT_EQ(facts->start_timecode->rate, 23.976);
  EXPECT_FALSE(facts->start_timecode->drop_frame);
  EXPECT_EQ(facts->audio_channels, 1);
  EXPECT_EQ(facts->audio_sample_rate, 48000);
  ASSERT_TRUE(facts->duration_seconds);
  // The container need not last exactly one second: 24 frames at this rate already take 1.001.
  EXPECT_NEAR(*facts->duration_seconds, 1.0, 0.1);

  facts = probe(b);
  ASSERT_TRUE(facts && facts->start_timecode) << log_.str();
  EXPECT_EQ(facts->start_timecode->text, "01:00:00;00");
  EXPECT_EQ(facts->start_timecode->rate, 29.97);
  EXPECT_TRUE(facts->start_timecode->drop_frame);
  EXPECT_EQ(facts->audio_channels, 2);

  facts = probe(wav);
  ASSERT_TRUE(facts) << log_.str();
  EXPECT_FALSE(facts->has_video);
  EXPECT_EQ(facts->start_timecode, std::nullopt);
  EXPECT_EQ(facts->time_reference_seconds, 51000.0);
  EXPECT_EQ(facts->audio_channels, 1);

  facts = probe(plain);
  ASSERT_TRUE(facts) << log_.str();
  EXPECT_EQ(facts->start_timecode, std::nullopt);
  EXPECT_EQ(facts->time_reference_seconds, std::nullopt);
  // Files without a timecode are ordinary, so four successful probes must leave the log empty.
  EXPECT_EQ(log_.str(), "");

  const Json page = media_facts_json(*probe(a));
  // Compared as text, which fixes the order of the members and the null for a missing time
  // reference. The duration is taken from a second probe because its exact value depends on the
  // encoder.
  EXPECT_EQ(page.dump(),
            R"({"durationSeconds":)" + Json(*probe(a)->duration_seconds).dump() +
                R"(,"hasVideo":true,"frameRate":23.976,"startTimecode":{"text":"14:09:42:00",)"
                R"("rate":23.976,"dropFrame":false},"timeReferenceSeconds":null,)"
                R"("audioChannels":1,"audioSampleRate":48000})");
}

TEST_F(ProbeTest, RefusesWhatIsNotGrantedOrNotMedia) {
  const fs::path elsewhere =
      make("elsewhere.mp4", kPicture2398 + kTone + "-pix_fmt yuv420p -shortest");
  // Must come before the folder is granted below. The file is sound media, so only the missing
  // grant can refuse it.
  EXPECT_EQ(probe(elsewhere).error(), denied());
  EXPECT_EQ(probe(home_ / "Films" / "missing.mov").error(),
            "Path validation failed: No such file or directory");

  // A playlist named like a film that points at the ungranted file: ffprobe may not follow it.
  const fs::path playlist = home_ / "Films" / "trap.mov";
  write_bytes(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + elsewhere.string() +
                            "\n#EXT-X-ENDLIST\n");
  const fs::path text = home_ / "Films" / "notes.mov";
  write_bytes(text, "not a film");
  grant_file(playlist);
  grant_file(text);
  // Both files are granted, so they get past the policy and fail in ffprobe. The user sees one
  // general sentence, and the detail goes to the log checked below.
  for (const fs::path& path : {playlist, text}) {
    auto facts = probe(path);
    ASSERT_FALSE(facts) << path;
    EXPECT_EQ(facts.error(), "The media file could not be read.");
  }
  EXPECT_NE(log_.str().find("[ffprobe] probe failed"), std::string::npos) << log_.str();

  // With the whole folder granted, the refusals below can only come from the kind of file.
  grant_folder(home_ / "Films");
  fs::create_directories(home_ / "Films" / "Day 1");
  EXPECT_EQ(probe(home_ / "Films" / "Day 1").error(), "Path is not a regular file");
  // Nothing writes to this pipe: opening it the usual way would wait here for ever.
  const fs::path pipe = home_ / "Films" / "pipe.mov";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(probe(pipe).error(), "Path is not a regular file");
}

}  // namespace
}  // namespace tessaro::testing
