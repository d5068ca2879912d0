// Transcription by a speech server on the editor's own machine: one granted media file, its
// sound extracted as for the cloud service, posted in one multipart request, the answer read.
// Nothing is kept after the call; the temporary WAV file is removed on every way out.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "ai/local_services.hpp"
#include "base/json.hpp"
#include "base/result.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "speech/audio_source.hpp"

namespace tessaro {

// The server and model are checked before the path is looked at, the path as for the cloud
// upload; the audio is streamed from disk with its length announced. Answers
// kept_local_transcript's members. Failures, besides those of open_granted_media,
// audio_to_send and read_local_transcription: "No speech server on this machine is set up. Add
// it in Settings.", the address rule's messages, "Failed to open file for upload: <error>".
// Setting `cancel` ends the request within about a second.
Result<Json> transcribe_on_this_machine(const Vault& vault, HttpClient& http,
                                        const LocalServices& services, std::string_view file_path,
                                        const ExtractionSetup& setup = {},
                                        std::shared_ptr<const std::atomic<bool>> cancel = {});

// "Test": half a second of silence sent as a WAV file to the typed server and model; answers the
// status line of a successful answer. Failures: "Enter the address of the speech server
// first.", "Enter the name of the speech model first.", the address rule's messages, and
// read_local_transcription's transport and status failures.
Result<std::string> test_local_speech(HttpClient& http, std::string_view address,
                                      std::string_view model);

}  // namespace tessaro
