#include "lib/commands_ai.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "ai/ai_bridge.hpp"
#include "ai/key_store.hpp"
#include "ai/local_services.hpp"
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

LocalServices local_services_of(const CallArgs& a) {
  return LocalServices{a.string("modelUrl"), a.string("modelName"), a.string("speechUrl"),
                       a.string("speechModel")};
}

}  // namespace

void add_ai_commands(CommandTable& table, AppContext& ctx) {
  KeyStore& keys = ctx.keys;
  HttpClient& http = ctx.http;
  auto has_keys = std::make_shared<VaultHasKeys>(ctx.vault);
  const auto str = ArgType::string;
  // Beside the grant store: settings of this machine, never of a project.
  const std::filesystem::path local_file =
      ctx.vault.store_file().parent_path() / "local_services.json";
  // Saves and reads of the file run one at a time; requests read it when they start.
  auto local_mutex = std::make_shared<std::mutex>();
  auto read_local = [local_file, local_mutex]() {
    std::lock_guard guard(*local_mutex);
    return load_local_services(local_file);
  };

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
                   [&keys, &http, read_local](const CallArgs& a) -> Result<Json> {
                     GenerateRequest request{a.string("provider"), a.string("modelId"),
                                             a.string("system"), a.string("userMessage"),
                                             a.uint32("maxTokens")};
                     Result<std::string> answer;
                     if (request.provider == "local") {
                       auto services = read_local();
                       if (!services) return fail(services.error());
                       answer = local_generate(http, *services, request);
                     } else {
                       answer = ai_generate(keys, http, request);
                     }
                     if (!answer) return fail(answer.error());
                     return Json(std::move(*answer));
                   }});
  const auto services_type =
      "{ modelUrl: string; modelName: string; speechUrl: string; speechModel: string }";
  table.push_back({"get_local_services",
                   {},
                   services_type,
                   CommandKind::sync,
                   [read_local](const CallArgs&) -> Result<Json> {
                     auto services = read_local();
                     if (!services) return fail(services.error());
                     return local_services_json(*services);
                   }});
  table.push_back(
      {"save_local_services",
       {{"modelUrl", str}, {"modelName", str}, {"speechUrl", str}, {"speechModel", str}},
       services_type,
       CommandKind::sync,
       [local_file, local_mutex](const CallArgs& a) -> Result<Json> {
         auto checked = checked_local_services(local_services_of(a));
         if (!checked) return fail(checked.error());
         std::lock_guard guard(*local_mutex);
         if (auto saved = save_local_services(local_file, *checked); !saved) {
           return fail(saved.error());
         }
         return local_services_json(*checked);
       }});
  table.push_back({"test_local_model",
                   {{"modelUrl", str}, {"modelName", str}},
                   "string",
                   CommandKind::async,
                   [&http](const CallArgs& a) -> Result<Json> {
                     auto status =
                         test_local_model(http, a.string("modelUrl"), a.string("modelName"));
                     if (!status) return fail(status.error());
                     return Json(std::move(*status));
                   }});
}

}  // namespace tessaro
