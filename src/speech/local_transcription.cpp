#include "speech/local_transcription.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "ai/text.hpp"
#include "base/system_error.hpp"
#include "net/loopback_address.hpp"
#include "net/reason_phrase.hpp"
#include "speech/local_speech_api.hpp"

namespace tessaro {

namespace {

constexpr std::chrono::seconds kSpeechTestIdleLimit{120};

// The file part's name says only what kind of audio it is (servers pick their decoder by it);
// the user's file name stays on this side.
std::string part_file_name(const std::string& extension) {
  const bool plain = !extension.empty() && extension.size() <= 8 &&
                     std::all_of(extension.begin(), extension.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                     });
  return plain ? "audio." + extension : "audio";
}

std::string part_content_type(const std::string& extension) {
  return extension == "wav" ? "audio/wav" : "application/octet-stream";
}

// The frame's head, then `file_size` bytes of the descriptor, then its tail: never more than the
// announced length, even when the file grew since it was measured; one that shrank fails.
HttpBodyReader framed_reader(const MultipartFrame& frame, int fd, std::uint64_t file_size) {
  struct State {
    std::string head, tail;
    std::size_t head_sent = 0, tail_sent = 0;
    std::uint64_t file_left;
  };
  auto state = std::make_shared<State>(State{frame.head, frame.tail, 0, 0, file_size});
  return [state, fd](std::span<char> buffer) -> Result<std::size_t> {
    State& s = *state;
    const std::size_t room = std::min(buffer.size(), HttpClient::kUploadPieceLimit);
    if (s.head_sent < s.head.size()) {
      const std::size_t n = std::min(room, s.head.size() - s.head_sent);
      std::memcpy(buffer.data(), s.head.data() + s.head_sent, n);
      s.head_sent += n;
      return n;
    }
    if (s.file_left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, s.file_left));
      for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), want);
        if (n > 0) {
          s.file_left -= static_cast<std::uint64_t>(n);
          return static_cast<std::size_t>(n);
        }
        if (n == 0) return fail("the file became shorter while it was sent");
        if (errno != EINTR) return fail("reading the file failed: " + system_error_text(errno));
      }
    }
    const std::size_t n = std::min(room, s.tail.size() - s.tail_sent);
    std::memcpy(buffer.data(), s.tail.data() + s.tail_sent, n);
    s.tail_sent += n;
    return n;
  };
}

Result<Json> post_audio(HttpClient& http, const Url& base, std::string_view model, int fd,
                        std::uint64_t size, const std::string& extension,
                        std::shared_ptr<const std::atomic<bool>> cancel) {
  const MultipartFrame frame = transcription_form(
      random_form_boundary(), model, part_file_name(extension), part_content_type(extension));
  const std::uint64_t length = frame.head.size() + size + frame.tail.size();
  HttpRequest request =
      build_local_transcription_request(base, frame, framed_reader(frame, fd, size), length);
  request.cancel = std::move(cancel);
  return read_local_transcription(http.send(request), base);
}

// 16 kHz, mono, 16-bit PCM silence of `samples` samples, as ffmpeg's extraction writes it.
std::string silent_wav(std::uint32_t samples) {
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  };
  auto u16 = [](std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
  };
  const std::uint32_t data = samples * 2;
  std::string wav = "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(16000) +
                    u32(32000) + u16(2) + u16(16) + "data" + u32(data);
  wav.append(data, '\0');
  return wav;
}

}  // namespace

Result<Json> transcribe_on_this_machine(const Vault& vault, HttpClient& http,
                                        const LocalServices& services, std::string_view file_path,
                                        const ExtractionSetup& setup,
                                        std::shared_ptr<const std::atomic<bool>> cancel) {
  if (is_blank(services.speech_url) || is_blank(services.speech_model)) {
    return fail("No speech server on this machine is set up. Add it in Settings.");
  }
  // The file may have been edited by hand since it was saved: the rule holds at every use.
  auto base = local_service_address(services.speech_url);
  if (!base) return fail(base.error());
  const std::string model(trim_whitespace(services.speech_model));

  auto media = open_granted_media(vault, file_path);
  if (!media) return fail(media.error());
  auto audio = audio_to_send(std::move(*media), setup);
  if (!audio) return fail(audio.error());
  struct stat st {};
  if (::fstat(audio->file.fd(), &st) != 0) {
    return fail("Failed to open file for upload: " + system_error_text(errno));
  }
  return post_audio(http, *base, model, audio->file.fd(), static_cast<std::uint64_t>(st.st_size),
                    audio->extension, std::move(cancel));
}

Result<std::string> test_local_speech(HttpClient& http, std::string_view address,
                                      std::string_view model) {
  if (is_blank(address)) return fail("Enter the address of the speech server first.");
  if (is_blank(model)) return fail("Enter the name of the speech model first.");
  auto base = local_service_address(trim_whitespace(address));
  if (!base) return fail(base.error());
  const std::string wav = silent_wav(8000);
  const MultipartFrame frame =
      transcription_form(random_form_boundary(), trim_whitespace(model), "audio.wav", "audio/wav");
  const std::string body = frame.head + wav + frame.tail;
  HttpRequest req = build_local_transcription_request(base.value(), frame, nullptr, body.size());
  req.body_length.reset();
  req.body = body;
  // Half a second of audio: a server that stays silent this long is not going to answer the
  // test (loading a large model on the first request fits well within it).
  req.stall_timeout = kSpeechTestIdleLimit;
  auto exchange = http.send(req);
  // Silence may fairly come back without a word: only reaching the server and its status count.
  if (auto reached = check_local_exchange(exchange, *base); !reached) return fail(reached.error());
  return status_line(exchange->status);
}

}  // namespace tessaro
