// The two AI commands behind the page: one generation request with the stored key, and the
// proof of a key the user typed before it is saved. Keys never leave the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ai/key_store.hpp"
#include "ai/local_services.hpp"
#include "ai/providers.hpp"
#include "base/result.hpp"
#include "net/http_client.hpp"

namespace tessaro {

struct GenerateRequest {
  std::string provider;
  std::string model_id;
  std::string system;
  std::string user_message;
  std::uint32_t max_tokens = 0;
};

// The model's answer as text, with the stored key of the provider.
Result<std::string> ai_generate(const KeyStore& keys, HttpClient& http,
                                const GenerateRequest& request, const ProviderLimits& limits = {});

// The answer of the language model on this machine (provider "local"): the configured address
// and model name; `request.model_id` is the page's record of the name and is not sent. Fails
// with "No model server on this machine is set up. Add it in Settings." when there is none.
Result<std::string> local_generate(HttpClient& http, const LocalServices& services,
                                   const GenerateRequest& request,
                                   const ProviderLimits& limits = {});

// The "Test" of the settings card: a one-token request to `address` for `model`, answered
// with the reply's status line ("200 OK"); a status outside 200-299 fails with the usual text.
Result<std::string> test_local_model(HttpClient& http, std::string_view address,
                                     std::string_view model, const ProviderLimits& limits = {});

// Proves `key` with a minimal request to the language-model provider; nothing is stored. The
// speech service's key is proved by the speech module (`assemblyai_check_key`).
Status test_api_key(HttpClient& http, std::string_view provider, std::string_view key,
                    const ProviderLimits& limits = {});

}  // namespace tessaro
