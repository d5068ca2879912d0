// Transcription jobs at the speech service: starting one for an uploaded file and reading it.
// The core keeps no record of jobs; every call is one independent request.
#pragma once

#include <string>
#include <string_view>

#include "ai/key_store.hpp"
#include "base/json.hpp"
#include "base/result.hpp"
#include "net/http_client.hpp"

namespace tessaro {

// Checks the URL before the key is read and before anything is sent, then asks for a
// transcript with speaker labels; answers the job id.
Result<std::string> assemblyai_start_transcription(const KeyStore& keys, HttpClient& http,
                                                   std::string_view upload_url);

// Checks the id, then answers the members of the service's transcript object that the page
// reads (`kept_transcript_members`), a job in status "error" included: that is the service's
// answer, not a failed poll.
Result<Json> assemblyai_poll_transcription(const KeyStore& keys, HttpClient& http,
                                           std::string_view transcript_id);

}  // namespace tessaro
