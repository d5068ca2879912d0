// The speech service's side of the conversation, without the network: what is checked before
// a request may leave, the exact requests, and how each answer is read.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "net/http_client.hpp"
#include "net/url.hpp"

namespace tessaro {

// The service's API host: uploads, transcription jobs and the key check.
inline constexpr std::string_view kAssemblyAiHost = "api.assemblyai.com";

// Where the service keeps uploaded audio; upload URLs must point here.
inline constexpr std::string_view kAssemblyAiUploadHost = "cdn.assemblyai.com";

// A request on which not one byte moved for this long is given up. There is no limit on the
// whole exchange: a large upload may take as long as it needs while it makes progress.
inline constexpr std::chrono::seconds kSpeechStallLimit{600};

// The parsed URL when it is an https URL on the upload host (host compared ignoring ASCII case;
// port, path and query are not examined). The caller sends `serialize()` of this value, so what
// leaves the machine is exactly what was checked. Failures: "Invalid upload URL", "Upload URL
// must use https", "Upload URL host must be cdn.assemblyai.com".
Result<Url> validate_assemblyai_upload_url(std::string_view text);

// Non-empty and only ASCII letters, digits and "-", else "Invalid transcript id".
Status validate_assemblyai_transcript_id(std::string_view id);

// The requests, with the key as the whole authorization value.
HttpRequest build_upload_request(std::string_view key, HttpBodyReader body);
HttpRequest build_start_request(std::string_view key, const Url& upload_url);
HttpRequest build_poll_request(std::string_view key, std::string_view transcript_id);

// The start request's JSON body.
Json start_body(const Url& upload_url);

// The upload URL of an upload answer. Failures: "Upload failed (<status line>): <body>",
// "Failed to parse upload response: <error>", "No upload_url in response".
Result<std::string> read_upload_answer(const HttpResponse& response);

// A start or poll answer, parsed. Failures: "AssemblyAI error (<status line>): <body>",
// "Failed to parse AssemblyAI response: <error>".
Result<Json> read_service_answer(const HttpResponse& response);

// The text member `id` of a start answer, else "No transcript id in response".
Result<std::string> read_transcript_id(const Json& answer);

}  // namespace tessaro
