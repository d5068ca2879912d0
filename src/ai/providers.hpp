// The three language-model APIs: building each provider's request, sending it, and reading the
// answer text out of each provider's reply.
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

inline constexpr std::string_view kAnthropicHost = "api.anthropic.com";
inline constexpr std::string_view kOpenAiHost = "api.openai.com";
inline constexpr std::string_view kGoogleHost = "generativelanguage.googleapis.com";

// Limits of one provider request. There is no limit on the whole exchange (a long generation
// may take many minutes); a connection on which not one byte moves for `stall_limit` is given
// up. The providers' own client libraries give a non-streamed request ten minutes, and
// Anthropic refuses non-streamed requests expected to take longer, so ten minutes of silence
// never cuts off a generation that could still succeed.
struct ProviderLimits {
  std::chrono::seconds stall_limit{600};
};

// What the model is asked.
struct Prompt {
  std::string_view model;
  std::string_view system;
  std::string_view user;
  std::uint32_t max_tokens = 0;
};

// The exact HTTP requests (pure: no network).
HttpRequest build_anthropic_request(std::string_view key, const Prompt& prompt);
HttpRequest build_openai_request(std::string_view key, const Prompt& prompt);
// Fails with "Unsupported Google model: <id>" unless the model is on the allow-list; the id
// is part of the path, so nothing else may reach it.
Result<HttpRequest> build_google_request(std::string_view key, const Prompt& prompt);
bool is_allowed_google_model(std::string_view model);
// An OpenAI-compatible server on this machine at `base` (an address `local_service_address`
// accepted): OpenAI's chat body without a key, over plain HTTP to loopback only.
HttpRequest build_local_request(const Url& base, const Prompt& prompt);

// Sends the request and answers the provider's reply as parsed JSON. Failures:
// "<Label> request failed: <error>", "<Label> error (<status line>): <body>",
// "Failed to parse <Label> response: <error>", and for Google "Unsupported Google model: <id>"
// before anything is sent.
Result<Json> anthropic_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                               const ProviderLimits& limits = {});
Result<Json> openai_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                            const ProviderLimits& limits = {});
Result<Json> google_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                            const ProviderLimits& limits = {});

// The same for the server on this machine: "Could not reach the local model at <address>"
// when nothing listens there, "Local model error (<status line>): <body>" (a redirect too: it
// is never followed), "Local model request failed: <error>", "Failed to parse the local
// model's response: <error>".
Result<Json> local_request(HttpClient& http, const Url& base, const Prompt& prompt,
                           const ProviderLimits& limits = {});
// The exchange under it: the reply with a status in 200-299, or the same failures.
Result<HttpResponse> local_exchange(HttpClient& http, const Url& base, const Prompt& prompt,
                                    const ProviderLimits& limits = {});

// The answer text of a parsed reply (pure).
Result<std::string> extract_anthropic_text(const Json& reply);
Result<std::string> extract_openai_text(const Json& reply);
Result<std::string> extract_google_text(const Json& reply);
Result<std::string> extract_local_text(const Json& reply);

}  // namespace tessaro
