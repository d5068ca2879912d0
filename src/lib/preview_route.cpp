/*
 * Turns the query of a preview request into a cut made by ffmpeg, or into a refusal with a status
 * and a message. check_preview parses the query, opens the file through the grant store and checks
 * the range; the CheckedPreview it returns carries the open file onward. answer_preview then runs
 * ffmpeg on that descriptor into a temporary file and gives the opened result to preview_response,
 * which passes the descriptor on inside the answer. No state is kept between calls, and
 * answer_preview holds its thread until ffmpeg has ended.
 */
#include "lib/preview_route.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/utf8.hpp"
#include "grants/media_file.hpp"
#include "lib/scheme_call.hpp"
#include "platform/tool_runner.hpp"
#include "speech/media_rules.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

platform::MediaResponse refusal(int status, std::string message) {
  platform::MediaResponse response;
  response.status = status;
  response.message = std::move(message);
  return response;
}

// The whole text has to be a plain decimal number: "12.5" gives 12.5, while "1e3" stops at the 'e'
// and "5s" at the 's', so `at` falls short of the end and the result is null. "-1" still parses
// here; preview_range_problem refuses it later.
std::optional<double> seconds_of(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Rounds to milliseconds: 1.23456 becomes "1.235".
std::string decimal(double seconds) {
  std::array<char, 64> text{};
  const int n = std::snprintf(text.data(), text.size(), "%.3f", seconds);
  return std::string(text.data(), static_cast<std::size_t>(n));
}

// A temporary file that is removed when it goes out of scope, whatever happened.
class TempCut {
 public:
  static std::optional<TempCut> create() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string name = (folder / "tessaro-preview-XXXXXX.mp4").string();
    // Fills in the six X's in place and creates the file; the 4 is the length of ".mp4", which
    // follows them. The descriptor is not needed, as ffmpeg opens the file by name, and "-y" in
    // its arguments lets it overwrite this existing file.
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return TempCut(fs::path(name));
  }
  // Leaves the other object an empty path, which its destructor takes as nothing to remove. A
  // plain move would leave that path unspecified, and the old object could delete the file the new
  // one names.
  TempCut(TempCut&& other) noexcept : path_(std::exchange(other.path_, fs::path())) {}
  TempCut& operator=(TempCut&&) = delete;
  TempCut(const TempCut&) = delete;
  TempCut& operator=(const TempCut&) = delete;
  ~TempCut() {
    if (path_.empty()) return;
    // With an error_code a failed removal cannot throw out of the destructor.
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit TempCut(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

}  // namespace

std::optional<PreviewQuery> preview_query_of(std::string_view query) {
  std::optional<std::string> path;
  std::optional<double> start;
  std::optional<double> end;
  bool whole = false;
  // Takes one part off the front each turn: "start=1&end=2" yields "start=1", then "end=2". One
  // trailing '&' is accepted because nothing is left after it, but "&&" makes an empty part
  // without '=', which is refused.
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = part.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    // The `!path` test sends a second "path" to the last branch, which refuses it; the other keys
    // work the same way. Only the value is decoded, and only after the splitting, so an encoded
    // '&' or '=' stays part of the file name.
    if (key == "path" && !path) {
      path = percent_decode(value);
      if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
    } else if (key == "start" && !start) {
      start = seconds_of(value);
      if (!start) return std::nullopt;
    } else if (key == "end" && !end) {
      end = seconds_of(value);
      if (!end) return std::nullopt;
    } else if (key == "whole" && !whole && value == "1") {
      whole = true;
    } else {
      return std::nullopt;
    }
  }
  if (!path || !start || !end) return std::nullopt;
  return PreviewQuery{std::move(*path), *start, *end, whole};
}

std::optional<std::string> preview_range_problem(double start, double end) {
  // The finite checks are needed since both comparisons are false for NaN and would let it pass.
  if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end <= start) {
    return std::string(kPreviewTimesMessage);
  }
  // The limit itself is allowed: 10 to 610 is exactly 600 seconds and passes.
  if (end - start > kMaxPreviewSeconds) return std::string(kPreviewTooLongMessage);
  return std::nullopt;
}

std::vector<std::string> preview_arguments(const std::string& input, double start, double length,
                                           const std::string& output, bool whole) {
  std::vector<std::string> args = {"-hide_banner", "-nostdin", "-v",          "error",
                                   "-y",           "-ss",      decimal(start)};
  const std::vector<std::string> in = media_input_arguments(input);
  args.insert(args.end(), in.begin(), in.end());
  // yuv420p with libx264 needs even sides. A picture 333 wide becomes trunc(333/2)*2 = 332, one
  // 1920 wide becomes 640, and h=-2 picks the even height that keeps the proportions.
  args.insert(args.end(),
              {"-t", decimal(length),
               // "V" leaves out cover pictures of sound files; "?" lets either kind be absent.
               "-map", "0:V:0?", "-map", "0:a:0?", "-vf", "scale=w='trunc(min(640,iw)/2)*2':h=-2",
               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  if (!whole) {
    // A key picture every half second, each starting a fragment (the first at the range's first
    // picture): the page plays the cut while it is written, from its first fragment.
    args.insert(args.end(), {"-force_key_frames", "expr:gte(t,n_forced*0.5)"});
  }
  // The format is named because an output such as the ".pipe" of GrowingCut has no extension
  // ffmpeg could tell it from.
  args.insert(args.end(),
              {"-c:a", "aac", "-ac", "2", "-sn", "-dn", "-map_metadata", "-1", "-f", "mp4"});
  // With empty_moov the header comes before the samples, so the output can be a pipe; a whole cut
  // needs a file ffmpeg can seek in to complete it. The duration is in microseconds: 500000 is the
  // same half second as the key pictures.
  if (!whole) {
    // The duration bounds sound-only cuts' fragments, which have no key pictures.
    args.insert(args.end(), {"-movflags", "frag_keyframe+empty_moov+default_base_moof+skip_trailer",
                             "-frag_duration", "500000"});
  }
  // "file:" keeps a name that looks like another protocol ("a:b.mp4") a file name.
  args.push_back("file:" + output);
  return args;
}

CheckedPreview check_preview(const Vault& vault, std::string_view query) {
  CheckedPreview checked;
  auto asked = preview_query_of(query);
  if (!asked) {
    checked.status = 400;
    checked.message = "The preview address names no file and range";
    return checked;
  }
  // The grant store decides first: a refused file is refused whatever its times.
  auto opened = open_granted_media(vault, asked->path);
  if (!opened.file) {
    checked.status = opened.refusal.status;
    checked.message = std::move(opened.refusal.message);
    return checked;
  }
  if (auto problem = preview_range_problem(asked->start, asked->end)) {
    checked.status = 400;
    checked.message = std::move(*problem);
    return checked;
  }
  // `file` is set only after the last check, so callers can test it alone to tell a passed request
  // from a refused one.
  checked.file = std::move(opened.file);
  checked.start = asked->start;
  checked.end = asked->end;
  checked.whole = asked->whole;
  return checked;
}

platform::MediaResponse preview_refusal(const CheckedPreview& checked) {
  return refusal(checked.status, checked.message);
}

platform::MediaResponse preview_response(int fd, std::ostream& log) {
  struct stat st {};
  // A failed open arrives here as -1, so answer_preview need not test for it. The descriptor is
  // closed on failure; otherwise it goes out with the response.
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
    if (fd >= 0) ::close(fd);
    log << "[ffmpeg] preview produced nothing\n" << std::flush;
    return refusal(500, kPreviewFailedMessage);
  }
  platform::MediaResponse response;
  response.status = 200;
  response.content_type = "video/mp4";
  response.fd = fd;
  response.size = static_cast<std::uint64_t>(st.st_size);
  response.offset = 0;
  response.length = response.size;
  return response;
}

platform::MediaResponse answer_preview(const Vault& vault, const fs::path& ffmpeg,
                                       std::string_view query, std::ostream& log) {
  auto checked = check_preview(vault, query);
  if (!checked.file) return preview_refusal(checked);
  auto cut = TempCut::create();
  if (!cut) {
    log << "[media] no temporary file for a preview\n" << std::flush;
    return refusal(500, kPreviewFailedMessage);
  }
  // ffmpeg reads the descriptor that was checked: a file renamed over the path since cannot
  // take its place.
  auto run = platform::run_tool(
      ffmpeg,
      preview_arguments(platform::kToolInputPath, checked.start, checked.end - checked.start,
                        cut->path().string(), checked.whole),
      checked.file->fd());
  // Covers a tool that could not be run (`run` holds the error), one that did not exit by itself,
  // and one that exited with a code other than 0. In the last two cases the log gets ffmpeg's own
  // error output.
  if (!run || !run->exited || run->exit_code != 0) {
    log << "[ffmpeg] preview failed: " << (run ? lossy_utf8(run->err) : run.error()) << "\n"
        << std::flush;
    return refusal(500, kPreviewFailedMessage);
  }
  // Opened before the name goes: the bytes live on until the stream closes the descriptor.
  return preview_response(::open(cut->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW), log);
}

}  // namespace tessaro
