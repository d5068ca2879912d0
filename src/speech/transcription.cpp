/*
 * Starts a transcription job from an uploaded file's address and later polls it by its id. Both
 * calls check their argument first, then fetch the key, then send through one shared helper, so a
 * bad argument fails before any request. Starting returns the id that polling takes.
 */
#include "speech/transcription.hpp"

#include "speech/assemblyai_api.hpp"
#include "speech/transcript_answer.hpp"

namespace tessaro {

namespace {

// Only a failed send gets the prefix here; whatever response did arrive, error statuses included,
// is left to read_service_answer.
Result<Json> exchange(HttpClient& http, const HttpRequest& request) {
  auto response = http.send(request);
  if (!response) return fail("AssemblyAI request failed: " + response.error());
  return read_service_answer(*response);
}

}  // namespace

Result<std::string> assemblyai_start_transcription(const KeyStore& keys, HttpClient& http,
                                                   std::string_view upload_url) {
  auto url = validate_assemblyai_upload_url(upload_url);
  if (!url) return fail(url.error());
  auto key = assemblyai_key(keys);
  if (!key) return fail(key.error());

  auto answer = exchange(http, build_start_request(*key, *url));
  if (!answer) return fail(answer.error());
  return read_transcript_id(*answer);
}

Result<Json> assemblyai_poll_transcription(const KeyStore& keys, HttpClient& http,
                                           std::string_view transcript_id) {
  if (auto valid = validate_assemblyai_transcript_id(transcript_id); !valid) {
    return fail(valid.error());
  }
  auto key = assemblyai_key(keys);
  if (!key) return fail(key.error());

  auto answer = exchange(http, build_poll_request(*key, transcript_id));
  if (!answer) return fail(answer.error());
  // The answer is moved in, so its kept members are not copied.
  return kept_transcript_members(std::move(*answer));
}

}  // namespace tessaro
