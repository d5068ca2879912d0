/*
 * Builds the ffprobe command line and turns its JSON answer into checked facts, then into the
 * object the page gets. One pass over the streams picks the first real picture and the first sound
 * stream with a readable channel count; their frame rate and sample rate then feed the timecode
 * and time reference readings, so that order matters. A fact that is missing or malformed becomes
 * an empty optional, and only an answer that is no JSON object fails the reading.
 */
#include "speech/media_probe.hpp"

#include <charconv>
#include <cmath>

#include "base/json_read.hpp"
#include "base/utf8.hpp"
#include "speech/media_rules.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Tags are short labels; anything longer is not a timecode and is not echoed into the log.
constexpr std::size_t kMaxTagLength = 64;

// The whole text must be one number: "25 " or "25fps" stops before the end and gives none.
// from_chars also accepts "inf" and "nan", which is why finiteness is checked separately.
std::optional<double> number_of(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> two_digits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return std::nullopt;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Rates close to the NTSC ones are those rates: containers store 24000/1001 or a rounded 23.98.
double settled_rate(double rate) {
  // 24000/1001 is 23.97602 and 23.98 is 0.004 away, so both become 23.976, while a true 24 is
  // 0.024 away and stays. The exact constants matter: checked_timecode compares with 29.97 and
  // 59.94 by equality.
  for (double known : {23.976, 29.97, 59.94}) {
    if (std::fabs(rate - known) < 0.01) return known;
  }
  return std::round(rate * 1000) / 1000;
}

// The pointer leads into `object` and is valid only as long as it lives unchanged. Null means no
// such member or no object at all; a member holding JSON null still gives a pointer, so callers
// test the type too.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> string_member(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> tag_of(const Json& object, std::string_view name) {
  const Json* tags = member(object, "tags");
  return tags ? string_member(*tags, name) : std::nullopt;
}

// ffprobe writes the channel count as a number but the sample rate as text such as "48000", so
// both forms are read. The range is checked before the cast, which keeps the value within int;
// fractions are refused.
std::optional<int> positive_int(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  std::optional<double> number;
  if (value != nullptr && value->is_number()) number = value->get<double>();
  if (value != nullptr && value->is_string()) number = number_of(value->get<std::string>());
  if (!number || *number < 1 || *number > 1e6 || std::floor(*number) != *number) {
    return std::nullopt;
  }
  return static_cast<int>(*number);
}

// ffprobe lists embedded cover art as a video stream; without this test a song with a cover would
// count as having a picture.
bool is_cover_picture(const Json& stream) {
  const Json* disposition = member(stream, "disposition");
  const Json* attached = disposition ? member(*disposition, "attached_pic") : nullptr;
  return attached != nullptr && attached->is_number() && attached->get<int>() != 0;
}

// The cut counts bytes and may split a character, so the conversion comes after it.
std::string printable(std::string_view text) {
  return lossy_utf8(std::string(text.substr(0, kMaxTagLength)));
}

// The start timecode of the file: the first stream that carries one (the picture's, or the
// timecode track's), else the container's (MXF writes it there).
std::optional<StartTimecode> timecode_of(const Json& streams, const Json& format,
                                         std::optional<double> video_rate, std::ostream& log) {
  std::optional<std::string> text;
  std::optional<double> rate;
  if (streams.is_array()) {
    for (const Json& stream : streams) {
      // The first tag found ends the search even if it later proves malformed. Its stream's own
      // rate is preferred; one written "0/0" yields none, and the picture's rate is used instead.
      if (auto tag = tag_of(stream, "timecode")) {
        text = std::move(tag);
        if (auto avg = string_member(stream, "avg_frame_rate")) rate = rate_of(*avg);
        break;
      }
    }
  }
  if (!text) text = tag_of(format, "timecode");
  if (!text) return std::nullopt;
  if (!rate) rate = video_rate;
  if (!rate) {
    log << "[ffprobe] a start timecode without a frame rate was left out: \"" << printable(*text)
        << "\"\n"
        << std::flush;
    return std::nullopt;
  }
  auto checked = checked_timecode(*text, *rate);
  if (!checked) {
    log << "[ffprobe] a malformed start timecode was left out: \"" << printable(*text) << "\" at "
        << *rate << " fps\n"
        << std::flush;
  }
  return checked;
}

// Reading into an unsigned integer refuses signs, fractions and overflow. With 172800000 samples
// at 48000 Hz the result is 3600 seconds, one hour after midnight. A tag without a known sample
// rate is logged and dropped too, as there is nothing to divide by.
std::optional<double> time_reference_of(const Json& format, std::optional<int> sample_rate,
                                        std::ostream& log) {
  auto tag = tag_of(format, "time_reference");
  if (!tag) return std::nullopt;
  std::uint64_t samples = 0;
  const char* end = tag->data() + tag->size();
  auto [at, error] = std::from_chars(tag->data(), end, samples);
  if (tag->empty() || error != std::errc() || at != end || !sample_rate) {
    log << "[ffprobe] a malformed time reference was left out: \"" << printable(*tag) << "\"\n"
        << std::flush;
    return std::nullopt;
  }
  return static_cast<double>(samples) / *sample_rate;
}

}  // namespace

std::vector<std::string> probe_arguments(std::string_view input) {
  std::vector<std::string> args = {"-hide_banner", "-v", "error"};
  for (std::string& arg : media_input_arguments(input)) args.push_back(std::move(arg));
  // The adjacent literals after -show_entries join into one argument. ffprobe prints only the
  // entries named here, so a new fact read in read_probe_answer must be added to this list as
  // well.
  for (const char* arg : {"-print_format", "json", "-show_entries",
                          "format=duration:format_tags=timecode,time_reference:"
                          "stream=codec_type,avg_frame_rate,r_frame_rate,channels,sample_rate:"
                          "stream_disposition=attached_pic:stream_tags=timecode"}) {
    args.emplace_back(arg);
  }
  return args;
}

std::optional<double> rate_of(std::string_view text) {
  const auto slash = text.find('/');
  std::optional<double> rate;
  if (slash == std::string_view::npos) {
    rate = number_of(text);
  } else {
    // "30000/1001" gives 29.97003, settled to 29.97; "0/0", ffprobe's form for an unknown rate,
    // gives none. The upper bound below also stops a quotient that overflowed to infinity.
    auto num = number_of(text.substr(0, slash));
    auto den = number_of(text.substr(slash + 1));
    if (num && den && *den != 0) rate = *num / *den;
  }
  if (!rate || !(*rate > 0) || *rate > 1000) return std::nullopt;
  return settled_rate(*rate);
}

std::optional<StartTimecode> checked_timecode(std::string_view text, double rate) {
  if (!(rate > 0) || !std::isfinite(rate) || text.size() != 11) return std::nullopt;
  if (text[2] != ':' || text[5] != ':') return std::nullopt;
  const char separator = text[8];
  const bool drop = separator == ';' || separator == '.';
  if (!drop && separator != ':') return std::nullopt;
  auto hh = two_digits(text.substr(0, 2));
  auto mm = two_digits(text.substr(3, 2));
  auto ss = two_digits(text.substr(6, 2));
  auto ff = two_digits(text.substr(9, 2));
  // Labels count whole frames, so 29.97 has a timebase of 30 and ff runs from 00 to 29.
  const int timebase = static_cast<int>(std::lround(rate));
  if (!hh || !mm || !ss || !ff || *hh > 23 || *mm > 59 || *ss > 59 || *ff >= timebase) {
    return std::nullopt;
  }
  if (drop) {
    // Only the NTSC rates of 30 and 60 labels a second have a drop-frame form.
    if (rate != 29.97 && rate != 59.94) return std::nullopt;
    // Drop-frame skips the first labels of each minute except every tenth: at 29.97, 00:01:00;00
    // and 00:01:00;01 do not exist, but 00:10:00;00 does. At 59.94 four labels are skipped.
    const int dropped = timebase == 60 ? 4 : 2;
    if (*ss == 0 && *mm % 10 != 0 && *ff < dropped) return std::nullopt;
  }
  StartTimecode timecode;
  timecode.text = std::string(text);
  // Both drop-frame separators are stored as one form: "01:00:00.00" becomes "01:00:00;00".
  timecode.text[8] = drop ? ';' : ':';
  timecode.rate = rate;
  timecode.drop_frame = drop;
  return timecode;
}

Result<MediaFacts> read_probe_answer(std::string_view answer, std::ostream& log) {
  // A file's tags are the file's author's text: the answer is outside input like any other.
  auto parsed = parse_json_bounded(answer);
  if (!parsed || !parsed->is_object()) return fail("ffprobe's answer is not JSON");
  const Json& top = *parsed;
  const Json* streams = member(top, "streams");
  const Json* format = member(top, "format");
  // Stands in for a missing format section and must outlive `format`, which may point to it until
  // the end of the function.
  const Json no_object = Json::object();
  if (format == nullptr) format = &no_object;

  MediaFacts facts;
  if (auto duration = string_member(*format, "duration")) {
    auto seconds = number_of(*duration);
    if (seconds && *seconds >= 0) facts.duration_seconds = seconds;
  }
  if (streams != nullptr && streams->is_array()) {
    for (const Json& stream : *streams) {
      const auto kind = string_member(stream, "codec_type");
      if (kind == "video" && !facts.has_video && !is_cover_picture(stream)) {
        facts.has_video = true;
        // The average rate is tried first; r_frame_rate counts only when the average gave no
        // usable rate.
        for (const char* name : {"avg_frame_rate", "r_frame_rate"}) {
          if (auto text = string_member(stream, name); text && !facts.frame_rate) {
            facts.frame_rate = rate_of(*text);
          }
        }
      } else if (kind == "audio" && !facts.audio_channels) {
        // Both values come from the same stream. If the channel count is unreadable, the next
        // sound stream is tried and overwrites the sample rate as well.
        facts.audio_channels = positive_int(stream, "channels");
        facts.audio_sample_rate = positive_int(stream, "sample_rate");
      }
    }
  }
  facts.start_timecode = timecode_of(streams ? *streams : Json(), *format, facts.frame_rate, log);
  facts.time_reference_seconds = time_reference_of(*format, facts.audio_sample_rate, log);
  return facts;
}

// Each key is written even when its fact is absent, so the page finds null rather than a missing
// member.
Json media_facts_json(const MediaFacts& facts) {
  const auto or_null = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  Json out = Json::object();
  out["durationSeconds"] = or_null(facts.duration_seconds);
  out["hasVideo"] = facts.has_video;
  out["frameRate"] = or_null(facts.frame_rate);
  if (facts.start_timecode) {
    out["startTimecode"] = Json{{"text", facts.start_timecode->text},
                                {"rate", facts.start_timecode->rate},
                                {"dropFrame", facts.start_timecode->drop_frame}};
  } else {
    out["startTimecode"] = nullptr;
  }
  out["timeReferenceSeconds"] = or_null(facts.time_reference_seconds);
  out["audioChannels"] = or_null(facts.audio_channels);
  out["audioSampleRate"] = or_null(facts.audio_sample_rate);
  return out;
}

}  // namespace tessaro
