/*
 * Builds the multipart request for a speech server on this machine and reduces its answer to the
 * fields that passed a check. transcription_form makes the text around the audio, and
 * build_local_transcription_request sends it under the same boundary. On the way back,
 * read_local_transcription runs check_local_exchange, rules out a web page, parses the JSON and
 * hands it to kept_local_transcript. That function builds a new object, so members it does not
 * know are left behind.
 */
#include "speech/local_speech_api.hpp"

#include <cmath>
#include <random>

#include "base/json_read.hpp"
#include "net/answer_limits.hpp"
#include "net/loopback_address.hpp"
#include "net/reason_phrase.hpp"

namespace tessaro {

namespace {

constexpr std::string_view kNoTranscript =
    "The local speech service's answer has no timed segments or words. It must answer "
    "response_format=verbose_json.";

// Each part ends with a line break, so the next "--boundary" starts on a line of its own.
std::string text_part(std::string_view boundary, std::string_view name, std::string_view value) {
  std::string part = "--" + std::string(boundary) + "\r\n";
  part += "Content-Disposition: form-data; name=\"" + std::string(name) + "\"\r\n\r\n";
  part += std::string(value) + "\r\n";
  return part;
}

// The pointer leads into `object` and is valid only while that stays alive and unchanged. Null
// stands for a missing member, which finite, copy_text and kept_words accept or test for.
const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A number written as text, such as "1.5", is not converted and counts as missing.
std::optional<double> finite(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// Both times present, finite, and in order; the rest of the page's reading trusts that.
bool timed(Json& out, const Json& item) {
  const auto start = finite(member(item, "start"));
  const auto end = finite(member(item, "end"));
  // Nothing is written to `out` unless both times pass. Equal times are kept, so 2.0 to 2.0 stays,
  // while 2.0 to 1.5 and -0.1 to 1.0 are dropped. Testing only the start for a negative value is
  // enough, as the end is not smaller.
  if (!start || !end || *end < *start || *start < 0) return false;
  out["start"] = *start;
  out["end"] = *end;
  return true;
}

// When the member is missing or not a text, `out` keeps what it had; kept_words relies on this.
void copy_text(Json& out, const Json& item, const char* name, const char* as) {
  const Json* value = member(item, name);
  if (value != nullptr && value->is_string()) out[as] = *value;
}

Json kept_words(const Json* list) {
  Json words = Json::array();
  if (list == nullptr || !list->is_array()) return words;
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    Json word = Json::object();
    if (!timed(word, item)) continue;
    // OpenAI calls it "word"; some servers follow the segments and call it "text".
    copy_text(word, item, "text", "word");
    // Copied second so that "word" wins when both are there: text "a" with word "b" gives "b", and
    // text "a" with word null keeps "a". An item with neither is still kept for its times.
    copy_text(word, item, "word", "word");
    if (auto p = finite(member(item, "probability"))) word["probability"] = *p;
    words.push_back(std::move(word));
  }
  return words;
}

// JSON null marks an unusable segment, which kept_local_transcript tests for. Its own words are
// lost with it.
Json kept_segment(const Json& item) {
  Json segment = Json::object();
  if (!item.is_object() || !timed(segment, item)) return nullptr;
  copy_text(segment, item, "text", "text");
  const Json* speaker = member(item, "speaker");
  // The speaker keeps its JSON type: 1 stays a number and "A" a text. Other kinds are left out.
  if (speaker != nullptr && (speaker->is_string() || finite(speaker)))
    segment["speaker"] = *speaker;
  Json words = kept_words(member(item, "words"));
  if (!words.empty()) segment["words"] = std::move(words);
  return segment;
}

// The body is looked at too, in case the header is missing or says something else. No valid JSON
// begins with "<", so a real transcript is not caught by that test. A blank body gives false and
// is left to the parser.
bool looks_like_a_page(const HttpResponse& response) {
  const auto type = response.header("content-type");
  if (type && type->find("text/html") != std::string::npos) return true;
  for (char c : response.body) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '<';
  }
  return false;
}

}  // namespace

std::string random_form_boundary() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded at its first use, needs no lock.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // Both ends are included, so the range is 0 to 61 for the 62 characters. With 15 characters of
  // prefix and 32 random ones the boundary has 47, below the 70 that multipart allows.
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string boundary = "----TessaroForm";
  for (int i = 0; i < 32; ++i) boundary += kAlphabet[pick(rng)];
  return boundary;
}

MultipartFrame transcription_form(std::string_view boundary, std::string_view model,
                                  std::string_view file_name, std::string_view content_type) {
  MultipartFrame frame;
  frame.boundary = std::string(boundary);
  frame.head = text_part(boundary, "model", model) +
               text_part(boundary, "response_format", "verbose_json") +
               text_part(boundary, "timestamp_granularities[]", "word") +
               text_part(boundary, "timestamp_granularities[]", "segment");
  // The head ends with the empty line that closes the file part's headers, so the file's first
  // byte must follow it directly.
  frame.head += "--" + std::string(boundary) + "\r\n";
  frame.head += "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                std::string(file_name) + "\"\r\n";
  frame.head += "Content-Type: " + std::string(content_type) + "\r\n\r\n";
  // The leading line break belongs to the delimiter, not to the file. With boundary "B" the parts
  // start with "--B" and the body ends with "--B--".
  frame.tail = "\r\n--" + std::string(boundary) + "--\r\n";
  return frame;
}

// Only the boundary is taken from `frame`. The reader must therefore supply head, file and tail
// itself, and `length` must count all three: a head of 600 bytes, a file of 1000 and a tail of 60
// make 1660.
HttpRequest build_local_transcription_request(const Url& base, const MultipartFrame& frame,
                                              HttpBodyReader body, std::uint64_t length) {
  HttpRequest req;
  req.method = "POST";
  req.url = local_endpoint(base, "/audio/transcriptions");
  req.headers.push_back({"content-type", "multipart/form-data; boundary=" + frame.boundary});
  req.headers.push_back({"accept", "application/json"});
  req.body_reader = std::move(body);
  req.body_length = length;
  req.stall_timeout = kLocalSpeechIdleLimit;
  req.max_response_bytes = kTranscriptAnswerLimit;
  req.plain_loopback = true;
  return req;
}

// The two special cases are recognised by comparing the error text with shared constants, so an
// error worded differently gets the general message. The response is read only once the exchange
// is known to have succeeded.
Status check_local_exchange(const Result<HttpResponse>& exchange, const Url& base) {
  if (!exchange) {
    if (exchange.error() == kNothingListening) {
      return fail("Could not reach the local speech service at " + serialize(base));
    }
    if (exchange.error() == kCancelledByUser) {
      return fail("Transcription on this machine was cancelled");
    }
    return fail("Local speech service request failed: " + exchange.error());
  }
  const HttpResponse& response = *exchange;
  if (response.status < 200 || response.status > 299) {
    return fail("Local speech service error (" + status_line(response.status) +
                "): " + quoted_body(response.body));
  }
  return ok();
}

Result<Json> read_local_transcription(const Result<HttpResponse>& exchange, const Url& base) {
  // The status comes before the page test, so an HTML page sent with 404 is reported as a service
  // error with its status.
  if (auto reached = check_local_exchange(exchange, base); !reached) return fail(reached.error());
  const HttpResponse& response = *exchange;
  if (looks_like_a_page(response)) {
    return fail("The local speech service at " + serialize(base) +
                " answered with a web page, not a transcript. Check the address.");
  }
  auto parsed = parse_json_bounded(response.body);
  if (!parsed) {
    return fail("Failed to parse the local speech service's response: " + parsed.error());
  }
  return kept_local_transcript(std::move(*parsed));
}

Result<Json> kept_local_transcript(Json answer) {
  if (!answer.is_object()) return fail(std::string(kNoTranscript));
  Json out = Json::object();
  copy_text(out, answer, "text", "text");
  copy_text(out, answer, "language", "language");
  if (auto duration = finite(member(answer, "duration"))) out["duration"] = *duration;
  Json segments = Json::array();
  if (const Json* list = member(answer, "segments"); list != nullptr && list->is_array()) {
    for (const Json& item : *list) {
      Json segment = kept_segment(item);
      if (!segment.is_null()) segments.push_back(std::move(segment));
    }
  }
  Json words = kept_words(member(answer, "words"));
  // Either list is enough, but a plain "text" without any times is not.
  if (segments.empty() && words.empty()) return fail(std::string(kNoTranscript));
  // Both lists are set even when one is empty, unlike a segment's own words, which are left out
  // then.
  out["segments"] = std::move(segments);
  out["words"] = std::move(words);
  return out;
}

}  // namespace tessaro
