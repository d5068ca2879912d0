/*
 * Turns one prompt into a single provider call and hands back the text, with each failure returned
 * as an error Result at the step where it arises. Hosted generation goes from provider name to
 * account to stored key, then to that provider's request and its matching text extractor. Local
 * generation takes address and model from the settings instead and involves no key. The two test
 * functions send a tiny "hi" prompt with values passed in by the caller, so nothing has to be
 * stored first.
 */
#include "ai/ai_bridge.hpp"

#include "ai/text.hpp"
#include "net/loopback_address.hpp"
#include "net/reason_phrase.hpp"

namespace tessaro {

Result<std::string> ai_generate(const KeyStore& keys, HttpClient& http,
                                const GenerateRequest& request, const ProviderLimits& limits) {
  auto account = provider_account(request.provider);
  if (!account) return fail(account.error());
  auto key = keys.get(*account);
  if (!key) return fail(key.error());
  // A lookup can succeed and still hold no key, so this check has to come before **key is read
  // below.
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
  // Reached only when provider_account accepts a name that has no branch above, so a new provider
  // needs both.
  return fail("Unsupported AI provider: " + request.provider);
}

Result<std::string> local_generate(HttpClient& http, const LocalServices& services,
                                   const GenerateRequest& request, const ProviderLimits& limits) {
  if (is_blank(services.model_url) || is_blank(services.model_name)) {
    return fail("No model server on this machine is set up. Add it in Settings.");
  }
  // The file may have been edited by hand since it was saved: the rule holds at every use.
  auto base = local_service_address(services.model_url);
  if (!base) return fail(base.error());
  const Prompt prompt{services.model_name, request.system, request.user_message,
                      request.max_tokens};
  auto reply = local_request(http, *base, prompt, limits);
  if (!reply) return fail(reply.error());
  return extract_local_text(*reply);
}

Result<std::string> test_local_model(HttpClient& http, std::string_view address,
                                     std::string_view model, const ProviderLimits& limits) {
  if (is_blank(address)) return fail("Enter the address of the model server first.");
  if (is_blank(model)) return fail("Enter the name of the model first.");
  auto base = local_service_address(trim_whitespace(address));
  if (!base) return fail(base.error());
  // The system prompt is empty and the limit is one token. The reply's text is not extracted: the
  // caller gets the status line, whatever status the exchange returned, so a value here does not
  // by itself mean the model answered.
  auto reply = local_exchange(http, *base, {trim_whitespace(model), "", "hi", 1}, limits);
  if (!reply) return fail(reply.error());
  return status_line(reply->status);
}

Status test_api_key(HttpClient& http, std::string_view provider, std::string_view key,
                    const ProviderLimits& limits) {
  if (is_blank(key)) return fail("No API key provided");
  // Every branch below either assigns this or returns, so its default value is never examined.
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
  // Only success or failure counts; the reply's content is dropped.
  if (!reply) return fail(reply.error());
  return ok();
}

}  // namespace tessaro
