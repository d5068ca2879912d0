/*
 * Checks how the output of ffprobe becomes facts about a media file. The readers of a timecode and
 * of a frame rate are tested alone, then whole JSON answers go through read_probe_answer, and last
 * the command line is checked. A fact that is malformed is left empty and, for timecodes and time
 * references, noted in the log stream, while the rest of the answer still counts. Only text that
 * is not a JSON object fails as a whole. The answers are literals, so ffprobe is not run.
 */
#include "speech/media_probe.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaro {
namespace {

TEST(MediaProbe, ChecksStartTimecodes) {
  struct Case {
    const char* text;
    double rate;
    const char* kept;  // null: refused
    // Compared only for rows that are kept; in refused rows it has no effect.
    bool drop;
  };
  // Drop-frame labels count 30 a second for 29.97 real frames, so labels ;00 and ;01 are skipped
  // at the start of each minute except every tenth. After 01:00:59;29 comes 01:01:00;02, which is
  // why that label is accepted and the two before it are not. At 24 the frame numbers run from 0
  // to 23.
  const Case cases[] = {
      {"14:09:42:00", 23.976, "14:09:42:00", false},
      {"23:59:59:23", 24, "23:59:59:23", false},
      {"01:00:00;00", 29.97, "01:00:00;00", true},
      {"01:00:00.00", 29.97, "01:00:00;00", true},  // some writers separate with a dot
      {"01:10:00;00", 29.97, "01:10:00;00", true},  // every tenth minute keeps ;00
      {"01:01:00;02", 29.97, "01:01:00;02", true},
      {"01:01:00;00", 29.97, nullptr, false},  // a dropped label does not exist
      {"01:01:00;01", 29.97, nullptr, false},
      {"01:00:00;00", 25, nullptr, false},  // no drop-frame form at 25
      {"01:00:00;00", 23.976, nullptr, false},
      {"01:00:00:24", 24, nullptr, false},  // frames below the rate
      {"25:61:00:99", 25, nullptr, false},
      {"24:00:00:00", 25, nullptr, false},
      {"00:60:00:00", 25, nullptr, false},
      {"00:00:60:00", 25, nullptr, false},
      {"", 25, nullptr, false},
      {"1:00:00:00", 25, nullptr, false},
      {"01-00-00-00", 25, nullptr, false},
      {"0a:00:00:00", 25, nullptr, false},
      {"01:00:00:00", 0, nullptr, false},
      {"01:00:00:00", -25, nullptr, false},
  };
  for (const Case& c : cases) {
    auto checked = checked_timecode(c.text, c.rate);
    if (c.kept == nullptr) {
      EXPECT_FALSE(checked) << c.text << " at " << c.rate;
      // A refused row has no value to look into, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(checked) << c.text << " at " << c.rate;
    // Compared with kept and not with the input, because the text may be rewritten: 01:00:00.00
    // comes back with a semicolon.
    EXPECT_EQ(checked->text, c.kept);
    EXPECT_EQ(checked->drop_frame, c.drop) << c.text;
    EXPECT_EQ(checked->rate, c.rate);
  }
}

TEST(MediaProbe, ReadsRates) {
  // 24000/1001 is 23.97602..., so the result has to be rounded to 23.976. EXPECT_EQ compares
  // doubles exactly, and a quotient left unrounded would fail.
  EXPECT_EQ(rate_of("24000/1001"), 23.976);
  EXPECT_EQ(rate_of("30000/1001"), 29.97);
  EXPECT_EQ(rate_of("60000/1001"), 59.94);
  EXPECT_EQ(rate_of("25/1"), 25);
  // Rounding alone would leave 23.98, so this value has to be matched to the usual rate near it.
  EXPECT_EQ(rate_of("23.98"), 23.976);
  // ffprobe writes 0/0 for a rate it does not know. That, a zero rate and a negative one all give
  // no value, so callers need not guard against dividing by them.
  EXPECT_EQ(rate_of("0/0"), std::nullopt);
  EXPECT_EQ(rate_of("0/1"), std::nullopt);
  EXPECT_EQ(rate_of("-25/1"), std::nullopt);
  EXPECT_EQ(rate_of("abc"), std::nullopt);
  EXPECT_EQ(rate_of("25/"), std::nullopt);
}

TEST(MediaProbe, ReadsTheFactsOfAnAnswer) {
  // Trimmed answers of ffprobe for a camera MOV with a timecode track and a mono sound track.
  std::ostringstream log;
  auto mov = read_probe_answer(R"({"streams":[
      {"codec_type":"video","r_frame_rate":"24000/1001","avg_frame_rate":"24000/1001",
       "disposition":{"attached_pic":0},"tags":{"timecode":"14:09:42:00"}},
      {"codec_type":"audio","sample_rate":"48000","channels":1,"disposition":{"attached_pic":0}},
      {"codec_type":"data","avg_frame_rate":"24000/1001","tags":{"timecode":"14:09:42:00"}}],
      "format":{"duration":"2.002000","tags":{}}})",
                               log);
  ASSERT_TRUE(mov) << mov.error();
  EXPECT_EQ(mov->duration_seconds, 2.002);
  EXPECT_TRUE(mov->has_video);
  EXPECT_EQ(mov->frame_rate, 23.976);
  ASSERT_TRUE(mov->start_timecode);
  EXPECT_EQ(mov->start_timecode->text, "14:09:42:00");
  EXPECT_EQ(mov->start_timecode->rate, 23.976);
  EXPECT_EQ(mov->audio_channels, 1);
  EXPECT_EQ(mov->audio_sample_rate, 48000);
  EXPECT_EQ(mov->time_reference_seconds, std::nullopt);
  // The same stream goes on to the next answers, so it has to be empty here for the last check to
  // speak for them.
  EXPECT_EQ(log.str(), "");

  // A broadcast WAV: samples since midnight over its sample rate.
  auto wav = read_probe_answer(R"({"streams":[{"codec_type":"audio","sample_rate":"48000",
      "channels":1}],"format":{"duration":"2.0","tags":{"time_reference":"2448000000"}}})",
                               log);
  ASSERT_TRUE(wav);
  EXPECT_FALSE(wav->has_video);
  EXPECT_EQ(wav->frame_rate, std::nullopt);
  // 2448000000 samples / 48000 per second = 51000 seconds, which is 14:10:00 after midnight. The
  // sample count is above 2147483647, so it does not fit a signed 32-bit integer.
  EXPECT_EQ(wav->time_reference_seconds, 51000.0);
  EXPECT_EQ(wav->start_timecode, std::nullopt);

  // MXF keeps its timecode in the container; cover art of a sound file is no picture.
  auto mxf = read_probe_answer(R"({"streams":[{"codec_type":"video","avg_frame_rate":"25/1"}],
      "format":{"tags":{"timecode":"10:00:00:00"}}})",
                               log);
  // The left side guards the right one: a failed result is not dereferenced.
  ASSERT_TRUE(mxf && mxf->start_timecode);
  EXPECT_EQ(mxf->start_timecode->text, "10:00:00:00");
  // The container gives the timecode but no rate; the 25 comes from the video stream.
  EXPECT_EQ(mxf->start_timecode->rate, 25);
  auto cover = read_probe_answer(R"({"streams":[{"codec_type":"video","avg_frame_rate":"90000/1",
      "disposition":{"attached_pic":1}},{"codec_type":"audio","channels":2,"sample_rate":44100}],
      "format":{"duration":"180.5"}})",
                                 log);
  ASSERT_TRUE(cover);
  EXPECT_FALSE(cover->has_video);
  EXPECT_EQ(cover->audio_channels, 2);
  // The rate is a JSON number here and a string in the MOV answer, so both forms have to be read.
  EXPECT_EQ(cover->audio_sample_rate, 44100);
  EXPECT_EQ(log.str(), "");
}

TEST(MediaProbe, LeavesOutWhatIsMalformedWithANote) {
  struct Case {
    const char* answer;
    const char* note;
  };
  // The third and the last row hold well-formed values that cannot be used: a timecode without a
  // frame rate to check it against, and a sample count without a sound stream whose rate could
  // divide it.
  const Case cases[] = {
      {R"({"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
          "tags":{"timecode":"25:61:00:99"}}],"format":{}})",
       "malformed start timecode"},
      {R"({"streams":[{"codec_type":"video","avg_frame_rate":"25/1","tags":{"timecode":""}}]})",
       "malformed start timecode"},
      {R"({"streams":[{"codec_type":"video","avg_frame_rate":"0/0",
          "tags":{"timecode":"01:00:00:00"}}],"format":{}})",
       "without a frame rate"},
      {R"({"streams":[{"codec_type":"audio","sample_rate":"48000","channels":1}],
          "format":{"tags":{"time_reference":"-5"}}})",
       "malformed time reference"},
      {R"({"streams":[],"format":{"tags":{"time_reference":"2448000000"}}})",
       "malformed time reference"},
  };
  for (const Case& c : cases) {
    // A fresh log for each row, so that a note from an earlier row cannot satisfy this one.
    std::ostringstream log;
    auto facts = read_probe_answer(c.answer, log);
    ASSERT_TRUE(facts) << c.answer;
    EXPECT_EQ(facts->start_timecode, std::nullopt) << c.answer;
    EXPECT_EQ(facts->time_reference_seconds, std::nullopt) << c.answer;
    EXPECT_NE(log.str().find(c.note), std::string::npos) << log.str();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(log.str().rfind("[ffprobe] ", 0), 0u) << log.str();
  }
  std::ostringstream log;
  EXPECT_FALSE(read_probe_answer("not json", log));
  EXPECT_FALSE(read_probe_answer("[1,2]", log));
  // Wrong types are left out, not trusted.
  auto odd = read_probe_answer(
      R"({"streams":[{"codec_type":"audio","channels":"x","sample_rate":-1}],
          "format":{"duration":"NaN"}})",
      log);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->audio_channels, std::nullopt);
  EXPECT_EQ(odd->audio_sample_rate, std::nullopt);
  // Common number parsers accept "NaN" as a number, so the duration needs a check of its own
  // beyond parsing.
  EXPECT_EQ(odd->duration_seconds, std::nullopt);
}

TEST(MediaProbe, ArgumentsLimitTheInput) {
  const auto args = probe_arguments("/dev/fd/3");
  // Gives the position of an argument, or args.size() when it is missing. That is why a bound
  // check on the position plus one shows both that the option is there and that a value follows
  // it.
  const auto at = [&](std::string_view name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == name) return i;
    }
    return args.size();
  };
  ASSERT_LT(at("-protocol_whitelist") + 1, args.size());
  EXPECT_EQ(args[at("-protocol_whitelist") + 1], "file");
  ASSERT_LT(at("-format_whitelist"), args.size());
  // Playlist formats such as hls and concat can name further files to open, so neither may appear
  // in the list of accepted formats.
  EXPECT_EQ(args[at("-format_whitelist") + 1].find("hls"), std::string::npos);
  EXPECT_EQ(args[at("-format_whitelist") + 1].find("concat"), std::string::npos);
  EXPECT_LT(at("-format_whitelist"), at("-i"));
  EXPECT_EQ(args[at("-i") + 1], "file:/dev/fd/3");
}

}  // namespace
}  // namespace tessaro
