// The two AI commands behind the page: one generation request with the stored key, and the
// proof of a key the user typed before it is saved. Keys never leave the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ai/key_store.hpp"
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

// Proves `key` with a minimal request to the language-model provider; nothing is stored. The
// speech service's key is proved by the speech module (`assemblyai_check_key`).
Status test_api_key(HttpClient& http, std::string_view provider, std::string_view key,
                    const ProviderLimits& limits = {});

}  // namespace tessaro
