// How much of a service's answer the core takes in, and how much of it a message quotes. An
// answer is read into memory whole, so without a cap a broken or hostile server could fill it;
// a message is shown to the user, so it quotes only the start of a long error page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro {

inline constexpr std::uint64_t kMegabyte = 1024 * 1024;

// A language model's answer: far above any answer a model gives within its token limit.
inline constexpr std::uint64_t kModelAnswerLimit = 32 * kMegabyte;
// A finished transcript with every word timed, twice (words and utterances): a ten-hour
// recording stays well below this.
inline constexpr std::uint64_t kTranscriptAnswerLimit = 64 * kMegabyte;
// Small answers: an upload address, a job id, the update manifest.
inline constexpr std::uint64_t kSmallAnswerLimit = 1 * kMegabyte;

// The most of an error body a message quotes: the services' own error documents (a few hundred
// bytes to about a kilobyte) stay whole, an error page of a proxy does not fill the screen.
inline constexpr std::size_t kQuotedBodyLimit = 4000;

// `body` as valid UTF-8, cut after `kQuotedBodyLimit` bytes (at a character boundary) with
// "… [<n> more bytes]" telling how much was left out.
std::string quoted_body(std::string_view body);

// "the answer is larger than <limit> MB", the failure of a request whose answer passed its cap.
std::string answer_too_large(std::uint64_t limit_bytes);

}  // namespace tessaro
