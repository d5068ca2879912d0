// The service keys of the user: one key-store item per provider under the application's service
// name. The page can store a key and ask which keys are present; it never reads one back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "platform/secret_store.hpp"

namespace tessaro {

#ifndef TESSARO_BUNDLE_ID
#define TESSARO_BUNDLE_ID "com.tessaro.editor"
#endif

// Service name of every item; also the bundle identifier.
inline constexpr std::string_view kKeyStoreService = TESSARO_BUNDLE_ID;

// Where all keys lived in earlier versions, as one JSON object of provider -> key.
inline constexpr std::string_view kLegacyBundleAccount = "api_keys_bundle";

// In the order of the key status object.
inline constexpr std::array<std::string_view, 4> kKeyProviders = {"anthropic", "google", "openai",
                                                                  "assemblyai"};

// The grant store's `has_keys` flag as the key commands need it; the grant store implements it
// (it takes its own lock for each call).
class HasKeysFlag {
 public:
  virtual ~HasKeysFlag() = default;
  virtual bool get() = 0;
  // Sets the flag and writes the grant store; the flag stays set when writing fails.
  virtual Status set() = 0;
};

// The system key store addressed by account under the application's service name.
class KeyStore {
 public:
  explicit KeyStore(platform::SecretStore& store,
                    std::string service = std::string(kKeyStoreService))
      : store_(store), service_(std::move(service)) {}

  // The stored text, or nothing when there is no such item; failures are complete messages
  // ("Failed to read key: ...", "Keyring error: ...").
  Result<std::optional<std::string>> get(std::string_view account) const {
    return store_.get(service_, account);
  }
  // Creates or replaces the item with `value` exactly as given.
  Status set(std::string_view account, std::string_view value) const {
    return store_.set(service_, account, value);
  }

 private:
  platform::SecretStore& store_;
  std::string service_;
};

// The key-store account of a provider, or "Unknown provider: <provider>".
Result<std::string> provider_account(std::string_view provider);

// True when the key exists and is not blank.
bool key_present(const std::optional<std::string>& key);

// Stores `value` (exactly as given, blank included) for `provider`; a non-blank value also
// sets the grant store's flag.
Status save_api_key(const KeyStore& keys, HasKeysFlag& has_keys, std::string_view provider,
                    std::string_view value);

// {"anthropic","google","openai","assemblyai"} booleans; never fails. Moves keys out of the
// legacy bundle item first.
Json get_api_key_status(const KeyStore& keys, HasKeysFlag& has_keys);

// The speech-service key exactly as stored.
Result<std::string> assemblyai_key(const KeyStore& keys);

}  // namespace tessaro
