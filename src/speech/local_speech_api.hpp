// A speech server on the editor's own machine that speaks the OpenAI audio API, without the
// network: the multipart form of one transcription request, and how its answer is read.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "net/http_client.hpp"
#include "net/url.hpp"

namespace tessaro {

// The server sends nothing while it works, and a two-hour recording on a slow processor takes
// hours; so there is no limit on the whole exchange, only on silence in both directions.
inline constexpr std::chrono::seconds kLocalSpeechIdleLimit = std::chrono::hours(6);

// The text of a multipart/form-data body around one file: `head` holds the text parts and the
// file part's headers, the file's bytes follow unchanged, `tail` ends the body.
struct MultipartFrame {
  std::string boundary;
  std::string head;
  std::string tail;
};

// 32 random letters and digits behind a fixed prefix: no audio file can be expected to hold it.
std::string random_form_boundary();

// The form of a transcription request: `model`, `response_format=verbose_json`,
// `timestamp_granularities[]` for `word` and `segment`, and the file part named `file_name`
// (the caller's fixed name, never the user's file name) of type `content_type`.
MultipartFrame transcription_form(std::string_view boundary, std::string_view model,
                                  std::string_view file_name, std::string_view content_type);

// The request to `<base>/audio/transcriptions` (local_endpoint) over plain HTTP to loopback,
// with a body of `length` bytes read by `body`, bounded like a cloud transcript.
HttpRequest build_local_transcription_request(const Url& base, const MultipartFrame& frame,
                                              HttpBodyReader body, std::uint64_t length);

// Whether the server was reached and answered 200-299. Failures: "Could not reach the local
// speech service at <address>", "Transcription on this machine was cancelled", "Local speech
// service request failed: <error>", "Local speech service error (<status line>): <body>".
Status check_local_exchange(const Result<HttpResponse>& exchange, const Url& base);

// The outcome of the exchange, named by the server's address where the user must look at it.
// Failures: "Could not reach the local speech service at <address>", "Local speech service
// request failed: <error>", "Local speech service error (<status line>): <body>", "The local
// speech service at <address> answered with a web page, not a transcript. Check the address.",
// "Failed to parse the local speech service's response: <error>", and that of
// kept_local_transcript.
Result<Json> read_local_transcription(const Result<HttpResponse>& exchange, const Url& base);

// What of a verbose_json answer the page reads: `text` and `language` (texts), `duration` (a
// number), `segments` (each `start`, `end`, `text`, `speaker` and its own `words`) and `words`
// (each `word`, `start`, `end`, `probability`). A segment or word without two finite times, or
// whose end comes before its start, is dropped. An answer left with neither a segment nor a word
// fails with "The local speech service's answer has no timed segments or words. It must answer
// response_format=verbose_json."
Result<Json> kept_local_transcript(Json answer);

}  // namespace tessaro
