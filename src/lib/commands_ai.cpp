#include "lib/commands_ai.hpp"

#include <atomic>
#include <memory>

#include "ai/ai_bridge.hpp"
#include "ai/key_store.hpp"
#include "ai/text.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "speech/key_check.hpp"

namespace tessaro {

namespace {

// The grant store's flag as the key commands see it; the vault takes its own lock per call.
class VaultHasKeys final : public HasKeysFlag {
 public:
  explicit VaultHasKeys(Vault& vault) : vault_(vault) {}
  bool get() override { return vault_.has_keys(); }
  // The status query sets the flag each time it finds a key: once this run has written it, the
  // store file need not be rewritten for it again (a failed write is tried again).
  Status set() override {
    if (written_.load() && vault_.has_keys()) return ok();
    auto saved = vault_.set_has_keys();
    if (saved) written_.store(true);
    return saved;
  }

 private:
  Vault& vault_;
  std::atomic<bool> written_{false};
};

Result<Json> null_or_error(const Status& status) {
  if (!status) return fail(status.error());
  return Json(nullptr);
}

// The page proves every key through one command; the speech service's key is the speech
// module's to check. A blank key is refused by the AI bridge before anything is sent.
Status prove_key(HttpClient& http, std::string_view provider, std::string_view key) {
  if (provider == "assemblyai" && !is_blank(key)) return assemblyai_check_key(http, key);
  return test_api_key(http, provider, key);
}

}  // namespace

void add_ai_commands(CommandTable& table, AppContext& ctx) {
  KeyStore& keys = ctx.keys;
  HttpClient& http = ctx.http;
  auto has_keys = std::make_shared<VaultHasKeys>(ctx.vault);
  const auto str = ArgType::string;

  table.push_back({"save_api_key",
                   {{"provider", str}, {"value", str}},
                   "null",
                   CommandKind::sync,
                   [&keys, has_keys](const CallArgs& a) {
                     return null_or_error(
                         save_api_key(keys, *has_keys, a.string("provider"), a.string("value")));
                   }});
  table.push_back({"get_api_key_status",
                   {},
                   "{ anthropic: boolean; google: boolean; openai: boolean; assemblyai: boolean }",
                   CommandKind::sync,
                   [&keys, has_keys](const CallArgs&) -> Result<Json> {
                     return get_api_key_status(keys, *has_keys);
                   }});
  table.push_back({"test_api_key",
                   {{"provider", str}, {"key", str}},
                   "null",
                   CommandKind::async,
                   [&http](const CallArgs& a) {
                     return null_or_error(prove_key(http, a.string("provider"), a.string("key")));
                   }});
  table.push_back({"ai_generate",
                   {{"provider", str},
                    {"modelId", str},
                    {"system", str},
                    {"userMessage", str},
                    {"maxTokens", ArgType::uint32}},
                   "string",
                   CommandKind::async,
                   [&keys, &http](const CallArgs& a) -> Result<Json> {
                     GenerateRequest request{a.string("provider"), a.string("modelId"),
                                             a.string("system"), a.string("userMessage"),
                                             a.uint32("maxTokens")};
                     auto answer = ai_generate(keys, http, request);
                     if (!answer) return fail(answer.error());
                     return Json(std::move(*answer));
                   }});
}

}  // namespace tessaro
