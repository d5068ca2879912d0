#include "ai/ai_bridge.hpp"

#include "ai/text.hpp"
#include "net/reason_phrase.hpp"

namespace tessaro {

Result<std::string> ai_generate(const KeyStore& keys, HttpClient& http,
                                const GenerateRequest& request, const ProviderLimits& limits) {
  auto account = provider_account(request.provider);
  if (!account) return fail(account.error());
  auto key = keys.get(*account);
  if (!key) return fail(key.error());
  if (!key_present(*key)) {
    return fail("No API key set for " + request.provider + ". Add it in Settings.");
  }
  const Prompt prompt{request.model_id, request.system, request.user_message, request.max_tokens};
  if (request.provider == "google") {
    auto reply = google_request(http, **key, prompt, limits);
    if (!reply) return fail(reply.error());
    return extract_google_text(*reply);
  }
  if (request.provider == "openai") {
    auto reply = openai_request(http, **key, prompt, limits);
    if (!reply) return fail(reply.error());
    return extract_openai_text(*reply);
  }
  if (request.provider == "anthropic") {
    auto reply = anthropic_request(http, **key, prompt, limits);
    if (!reply) return fail(reply.error());
    return extract_anthropic_text(*reply);
  }
  return fail("Unsupported AI provider: " + request.provider);
}

Status test_api_key(HttpClient& http, std::string_view provider, std::string_view key,
                    const ProviderLimits& limits) {
  if (is_blank(key)) return fail("No API key provided");
  Result<Json> reply;
  if (provider == "google") {
    reply = google_request(http, key, {"gemini-3-flash-preview", "", "hi", 1}, limits);
  } else if (provider == "openai") {
    reply = openai_request(http, key, {"gpt-5.4", "", "hi", 10}, limits);
  } else if (provider == "anthropic") {
    reply = anthropic_request(http, key, {"claude-haiku-4-5-20251001", "", "hi", 1}, limits);
  } else if (provider == "assemblyai") {
    return assemblyai_check_key(http, key, limits);
  } else {
    return fail("Unsupported provider: " + std::string(provider));
  }
  if (!reply) return fail(reply.error());
  return ok();
}

Status assemblyai_check_key(HttpClient& http, std::string_view key, const ProviderLimits& limits) {
  HttpRequest req;
  req.method = "GET";
  req.url = "https://" + std::string(kAssemblyAiHost) + "/v2/transcript?limit=1";
  req.headers.push_back({"authorization", std::string(key)});
  req.stall_timeout = limits.stall_limit;
  // Only the status matters; whatever body comes is let through without keeping it.
  HttpStreamHandlers discard{nullptr, [](std::string_view) { return true; }};
  auto res = http.send_streaming(req, discard);
  if (!res) return fail("AssemblyAI request failed: " + res.error());
  if (res->status < 200 || res->status > 299) {
    return fail("AssemblyAI error (" + status_line(res->status) + ")");
  }
  return ok();
}

}  // namespace tessaro
