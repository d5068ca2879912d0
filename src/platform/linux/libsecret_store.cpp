// Secret Service (GNOME Keyring, KWallet) through libsecret.
//
// A plain libsecret lookup answers "nothing" both for a missing item and for an item inside a
// locked collection. Treating the second as "no key" would make the application believe the
// user has no keys and ask for them again, so the search here looks at locked items too and at
// the default collection's lock, and reports a locked store as a read failure. Nothing here ever
// asks the user to unlock (no prompt from a background thread).
#include <libsecret/secret.h>

#include <mutex>
#include <string>

#include "platform/secret_store.hpp"

namespace tessaro::platform {

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"com.tessaro.editor.ServiceKey",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

std::string describe(GError* error) {
  std::string text =
      error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

template <class P>
std::string message(P prefix, const std::string& description) {
  return std::string(prefix) + description;
}

struct Attributes {
  GHashTable* table;
  Attributes(std::string_view service, std::string_view account)
      : table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
    g_hash_table_insert(table, g_strdup("service"), g_strndup(service.data(), service.size()));
    g_hash_table_insert(table, g_strdup("account"), g_strndup(account.data(), account.size()));
  }
  ~Attributes() { g_hash_table_unref(table); }
};

class LibsecretStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> get(std::string_view service,
                                         std::string_view account) override {
    std::lock_guard guard(mutex_);
    GError* error = nullptr;
    SecretService* svc =
        secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                                SECRET_SERVICE_LOAD_COLLECTIONS),
                                nullptr, &error);
    if (svc == nullptr) return fail(message(kKeyringErrorPrefix, describe(error)));

    Attributes attrs(service, account);
    GList* items =
        secret_service_search_sync(svc, schema(), attrs.table, SECRET_SEARCH_ALL, nullptr, &error);
    if (error != nullptr) {
      g_object_unref(svc);
      return fail(message(kReadKeyErrorPrefix, describe(error)));
    }

    Result<std::optional<std::string>> result = std::optional<std::string>();
    bool found_locked = false;
    bool done = false;
    for (GList* l = items; l != nullptr && !done; l = l->next) {
      auto* item = static_cast<SecretItem*>(l->data);
      if (secret_item_get_locked(item)) {
        found_locked = true;
        continue;
      }
      if (!secret_item_load_secret_sync(item, nullptr, &error)) {
        result = fail(message(kReadKeyErrorPrefix, describe(error)));
        done = true;
        break;
      }
      SecretValue* value = secret_item_get_secret(item);
      if (value == nullptr) {
        result = fail(message(kReadKeyErrorPrefix, "the key store gave no secret for the item"));
      } else {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        result = std::optional<std::string>(std::string(bytes, length));
        secret_value_unref(value);
      }
      done = true;
    }
    g_list_free_full(items, g_object_unref);

    if (!done) {
      if (found_locked) {
        result = fail(message(kReadKeyErrorPrefix, "the key store is locked"));
      } else {
        // A locked default collection may hide the item from the search entirely.
        auto locked = default_collection_locked(svc);
        if (!locked) {
          result = fail(message(kReadKeyErrorPrefix, locked.error()));
        } else if (*locked) {
          result = fail(message(kReadKeyErrorPrefix, "the key store is locked"));
        }
      }
    }
    g_object_unref(svc);
    return result;
  }

  Status set(std::string_view service, std::string_view account, std::string_view value) override {
    std::lock_guard guard(mutex_);
    GError* error = nullptr;
    SecretService* svc =
        secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                                SECRET_SERVICE_LOAD_COLLECTIONS),
                                nullptr, &error);
    if (svc == nullptr) return fail(message(kKeyringErrorPrefix, describe(error)));

    // Storing into a locked collection would pop up an unlock prompt from a worker thread.
    auto locked = default_collection_locked(svc);
    if (!locked || *locked) {
      g_object_unref(svc);
      return fail(
          message(kStoreKeyErrorPrefix, locked ? "the key store is locked" : locked.error()));
    }

    Attributes attrs(service, account);
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    std::string label = std::string(service) + " " + std::string(account);
    gboolean stored =
        secret_service_store_sync(svc, schema(), attrs.table, SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), secret, nullptr, &error);
    secret_value_unref(secret);
    g_object_unref(svc);
    if (!stored) return fail(message(kStoreKeyErrorPrefix, describe(error)));
    return ok();
  }

 private:
  // Locked state of the collection behind the "default" alias; false when there is none
  // (storing then creates it).
  static Result<bool> default_collection_locked(SecretService* svc) {
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        svc, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error != nullptr) return fail(describe(error));
    if (collection == nullptr) return false;
    bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    return locked;
  }

  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SecretStore> make_system_secret_store() {
  return std::make_unique<LibsecretStore>();
}

}  // namespace tessaro::platform
