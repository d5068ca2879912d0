/*
 * Sends a single prompt to the language-model provider named by the caller and hands back text or
 * an error. ai_generate finds the stored key through the provider's account, then pairs the
 * provider's request with its own text extractor. test_api_key takes the key from its caller
 * instead and reports only whether the request succeeded.
 */
#include "ai/ai_bridge.hpp"

#include "ai/text.hpp"

namespace tessaro {

Result<std::string> ai_generate(const KeyStore& keys, HttpClient& http,
                                const GenerateRequest& request, const ProviderLimits& limits) {
  auto account = provider_account(request.provider);
  if (!account) return fail(account.error());
  auto key = keys.get(*account);
  if (!key) return fail(key.error());
  // A failed read of the store was handled above; this covers a missing or blank key, and makes
  // `**key` valid below.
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
  // Reached by a provider that has a key account but no branch above; names without an account
  // failed at the start.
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
  } else {
    return fail("Unsupported provider: " + std::string(provider));
  }
  // The reply's text is not looked at, so the tiny token limits above do not matter here.
  if (!reply) return fail(reply.error());
  return ok();
}

}  // namespace tessaro
