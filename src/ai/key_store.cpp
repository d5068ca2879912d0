/*
 * Maps each provider to its own key-store account and keeps the `has_keys` flag in step with what
 * is stored. Saving resolves the account, writes the item and then sets the flag; the status query
 * reads the flag first and looks into the key store only when it is set, moving the old bundle
 * over before it reads the items.
 */
#include "ai/key_store.hpp"

#include "ai/text.hpp"
#include "base/json_read.hpp"

namespace tessaro {

// Only names in `kKeyProviders` get an account, so callers that loop over that list dereference
// the result unchecked. "openai" gives "api_key_openai".
Result<std::string> provider_account(std::string_view provider) {
  for (auto known : kKeyProviders) {
    if (provider == known) return "api_key_" + std::string(known);
  }
  return fail("Unknown provider: " + std::string(provider));
}

bool key_present(const std::optional<std::string>& key) { return key && !is_blank(*key); }

Status save_api_key(const KeyStore& keys, HasKeysFlag& has_keys, std::string_view provider,
                    std::string_view value) {
  auto account = provider_account(provider);
  if (!account) return fail(account.error());
  if (auto stored = keys.set(*account, value); !stored) return stored;
  // A blank value has replaced the item by now and reads as absent through `key_present`; the flag
  // stays as it was.
  if (is_blank(value)) return ok();
  return has_keys.set();
}

namespace {

// Earlier versions kept every key in one item; copy them into their own items once and empty
// the bundle. A bundle that cannot be read or parsed is left for the next query.
void migrate_legacy_bundle(const KeyStore& keys) {
  auto bundle = keys.get(kLegacyBundleAccount);
  // Empty text is what a finished migration leaves behind, so later queries stop here.
  if (!bundle || !*bundle || (*bundle)->empty()) return;
  const auto parsed = parse_json_bounded(**bundle);
  if (!parsed) return;
  if (parsed->is_object()) {
    for (auto provider : kKeyProviders) {
      auto member = parsed->find(std::string(provider));
      if (member == parsed->end() || !member->is_string()) continue;
      const auto& key = member->get_ref<const std::string&>();
      // An empty member must not overwrite a key already in the provider's own item.
      if (key.empty()) continue;
      (void)keys.set(*provider_account(provider), key);
    }
  }
  (void)keys.set(kLegacyBundleAccount, "");
}

}  // namespace

Json get_api_key_status(const KeyStore& keys, HasKeysFlag& has_keys) {
  Json status = Json::object();
  if (!has_keys.get()) {
    for (auto provider : kKeyProviders) status[std::string(provider)] = false;
    return status;
  }
  migrate_legacy_bundle(keys);
  bool any = false;
  for (auto provider : kKeyProviders) {
    auto key = keys.get(*provider_account(provider));
    // A failed read counts as absent.
    const bool present = key && key_present(*key);
    status[std::string(provider)] = present;
    any = any || present;
  }
  if (any) (void)has_keys.set();
  return status;
}

Result<std::string> assemblyai_key(const KeyStore& keys) {
  auto key = keys.get(*provider_account("assemblyai"));
  if (!key) return fail(key.error());
  if (!key_present(*key)) return fail("No AssemblyAI API key set. Add it in Settings.");
  return std::move(**key);
}

}  // namespace tessaro
