/*
 * Prepares the three requests of a cloud transcription (upload, start, poll) and reads the answers
 * to them, without sending anything or keeping any state. The text from read_upload_answer has to
 * pass validate_assemblyai_upload_url, whose parsed result build_start_request takes. The id from
 * read_transcript_id has to pass its own check before build_poll_request puts it into a path.
 * Failures travel back as texts in Result or Status.
 */
#include "speech/assemblyai_api.hpp"

#include "base/json_read.hpp"
#include "net/answer_limits.hpp"
#include "net/reason_phrase.hpp"

namespace tessaro {

namespace {

bool is_success(int status) { return status >= 200 && status <= 299; }

// `path` must begin with "/", because nothing is put between it and the host.
std::string api_url(std::string_view path) {
  return "https://" + std::string(kAssemblyAiHost) + std::string(path);
}

}  // namespace

// The checks run from parse to scheme to host, and the first that fails names the error. A URL
// without a host fails like one with a foreign host.
Result<Url> validate_assemblyai_upload_url(std::string_view text) {
  auto url = parse_url(text);
  if (!url) return fail("Invalid upload URL");
  if (url->scheme != "https") return fail("Upload URL must use https");
  // The parser lower-cases ASCII domains, so an exact comparison ignores ASCII case; a longer
  // name that merely ends in the upload host is a different host.
  if (!url->host || *url->host != kAssemblyAiUploadHost) {
    return fail("Upload URL host must be " + std::string(kAssemblyAiUploadHost));
  }
  return std::move(*url);
}

// Explicit ranges keep the test independent of the locale. Since "/", "?", "%" and "." are
// refused, the id stays a single path segment when build_poll_request appends it unescaped: "ab/c"
// fails at the slash.
Status validate_assemblyai_transcript_id(std::string_view id) {
  if (id.empty()) return fail("Invalid transcript id");
  for (char c : id) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed) return fail("Invalid transcript id");
  }
  return ok();
}

HttpRequest build_upload_request(std::string_view key, HttpBodyReader body) {
  HttpRequest req;
  req.method = "POST";
  req.url = api_url("/v2/upload");
  req.headers.push_back({"authorization", std::string(key)});
  req.headers.push_back({"content-type", "application/octet-stream"});
  req.body_reader = std::move(body);
  req.stall_timeout = kSpeechStallLimit;
  req.max_response_bytes = kSmallAnswerLimit;
  return req;
}

Json start_body(const Url& upload_url) {
  Json body = Json::object();
  body["audio_url"] = serialize(upload_url);
  body["language_detection"] = true;
  body["speaker_labels"] = true;
  body["speech_models"] = Json::array({"universal-3-pro", "universal-2"});
  return body;
}

HttpRequest build_start_request(std::string_view key, const Url& upload_url) {
  HttpRequest req;
  req.method = "POST";
  req.url = api_url("/v2/transcript");
  req.headers.push_back({"authorization", std::string(key)});
  req.headers.push_back({"content-type", "application/json"});
  req.body = start_body(upload_url).dump();
  req.stall_timeout = kSpeechStallLimit;
  req.max_response_bytes = kSmallAnswerLimit;
  return req;
}

HttpRequest build_poll_request(std::string_view key, std::string_view transcript_id) {
  HttpRequest req;
  req.method = "GET";
  req.url = api_url("/v2/transcript/") + std::string(transcript_id);
  req.headers.push_back({"authorization", std::string(key)});
  req.stall_timeout = kSpeechStallLimit;
  // A poll answer can carry the whole transcript, so it gets the transcript limit instead of the
  // small one used for upload and start.
  req.max_response_bytes = kTranscriptAnswerLimit;
  return req;
}

// The status is judged before the body is parsed, because an error answer need not be JSON; its
// body is quoted in the message instead.
Result<std::string> read_upload_answer(const HttpResponse& response) {
  if (!is_success(response.status)) {
    return fail("Upload failed (" + status_line(response.status) +
                "): " + quoted_body(response.body));
  }
  auto answer = parse_json_bounded(response.body);
  if (!answer) return fail("Failed to parse upload response: " + answer.error());
  if (answer->is_object()) {
    auto it = answer->find("upload_url");
    // A missing, null or numeric upload_url falls through to the last failure.
    if (it != answer->end() && it->is_string()) return it->get<std::string>();
  }
  return fail("No upload_url in response");
}

// Only the HTTP status and the JSON syntax decide here. A 200 answer whose JSON reports a failed
// job is returned as a success, so the caller has to look at its members.
Result<Json> read_service_answer(const HttpResponse& response) {
  if (!is_success(response.status)) {
    return fail("AssemblyAI error (" + status_line(response.status) +
                "): " + quoted_body(response.body));
  }
  auto answer = parse_json_bounded(response.body);
  if (!answer) return fail("Failed to parse AssemblyAI response: " + answer.error());
  return answer;
}

Result<std::string> read_transcript_id(const Json& answer) {
  if (answer.is_object()) {
    auto it = answer.find("id");
    if (it != answer.end() && it->is_string()) return it->get<std::string>();
  }
  return fail("No transcript id in response");
}

}  // namespace tessaro
