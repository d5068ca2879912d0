// The key store on a real Secret Service: run only through run_with_keyring.sh, which gives the
// process a throw-away GNOME Keyring in its own D-Bus session.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <string>

#include "ai/key_store.hpp"
#include "platform/secret_store.hpp"

namespace tessaro {
namespace {

class FlagInMemory final : public HasKeysFlag {
 public:
  bool get() override { return value; }
  Status set() override {
    value = true;
    return ok();
  }
  bool value = false;
};

// What a read gives, as one comparable text.
std::string read(const KeyStore& keys, std::string_view account) {
  auto got = keys.get(account);
  if (!got) return "error: " + got.error();
  if (!*got) return "missing";
  return "value: " + **got;
}

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Refuse to run against a keyring that might be the developer's own.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(std::string(home).find("tessaro-keyring-"), std::string::npos)
        << "run this test through tests/functional/ai/run_with_keyring.sh";
    store = platform::make_system_secret_store();
  }
  std::unique_ptr<platform::SecretStore> store;
};

TEST_F(KeyringTest, ItemsRoundTripExactlyPerServiceAndAccount) {
  KeyStore keys(*store);
  EXPECT_EQ(read(keys, "roundtrip"), "missing");

  const std::string key = " sk-\xC3\xA9t\xC3\xA9\n";
  ASSERT_TRUE(keys.set("roundtrip", key));
  EXPECT_EQ(read(keys, "roundtrip"), "value: " + std::string(key));
  ASSERT_TRUE(keys.set("roundtrip", ""));
  EXPECT_EQ(read(keys, "roundtrip"), "value: " + std::string(""));

  // Same account under another service name is another item.
  KeyStore other(*store, "com.example.other");
  ASSERT_TRUE(other.set("roundtrip", "other"));
  EXPECT_EQ(read(keys, "roundtrip"), "value: " + std::string(""));
  EXPECT_EQ(read(other, "roundtrip"), "value: " + std::string("other"));
  EXPECT_EQ(read(keys, "never_set"), "missing");
}

TEST_F(KeyringTest, SaveStatusAndLegacyBundleOnTheRealStore) {
  KeyStore keys(*store);
  FlagInMemory flag;
  ASSERT_TRUE(keys.set("api_keys_bundle", R"({"google":"g-key","openai":""})"));
  ASSERT_TRUE(save_api_key(keys, flag, "anthropic", "a-key"));
  EXPECT_TRUE(flag.value);
  EXPECT_EQ(get_api_key_status(keys, flag).dump(),
            R"({"anthropic":true,"google":true,"openai":false,"assemblyai":false})");
  EXPECT_EQ(read(keys, "api_key_google"), "value: " + std::string("g-key"));
  EXPECT_EQ(read(keys, "api_keys_bundle"), "value: " + std::string(""));
  EXPECT_EQ(read(keys, "api_key_openai"), "missing");
}

// Locks the default collection the way a screen lock or a user would.
void lock_default_collection() {
  GError* error = nullptr;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_NE(service, nullptr) << error->message;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  GList* locked = nullptr;
  const gint count = secret_service_lock_sync(service, objects, nullptr, &locked, &error);
  ASSERT_EQ(error, nullptr) << error->message;
  EXPECT_EQ(count, 1);
  g_list_free_full(locked, g_object_unref);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);
}

TEST_F(KeyringTest, LockedKeyringIsAnErrorNotAMissingKey) {
  KeyStore keys(*store);
  ASSERT_TRUE(keys.set("api_key_assemblyai", "aai-key"));
  lock_default_collection();

  for (const char* account : {"api_key_assemblyai", "api_key_openai"}) {
    auto read = keys.get(account);
    ASSERT_FALSE(read) << account << " read as "
                       << (read && *read ? "\"" + **read + "\"" : std::string("no item"));
    EXPECT_EQ(read.error(), "Failed to read key: the key store is locked");
  }
  auto key = assemblyai_key(keys);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error(), "Failed to read key: the key store is locked");

  auto stored = keys.set("api_key_openai", "o-key");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Failed to store key: the key store is locked");

  FlagInMemory flag;
  flag.value = true;
  EXPECT_EQ(get_api_key_status(keys, flag).dump(),
            R"({"anthropic":false,"google":false,"openai":false,"assemblyai":false})");
}

// Without a reachable Secret Service every call is a key-store error, never "no key". Runs only
// with the session bus address that CMake gives it, so it cannot reach a real keyring.
TEST(KeyringUnreachable, EveryCallIsAKeyringError) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || std::string(bus) != "unix:path=/nonexistent/tessaro-test-bus") {
    GTEST_SKIP() << "needs DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tessaro-test-bus";
  }
  auto store = platform::make_system_secret_store();
  KeyStore keys(*store);
  auto read = keys.get("api_key_openai");
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with("Keyring error: ")) << read.error();
  auto stored = keys.set("api_key_openai", "k");
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().starts_with("Keyring error: ")) << stored.error();
  auto key = assemblyai_key(keys);
  ASSERT_FALSE(key);
  EXPECT_TRUE(key.error().starts_with("Keyring error: ")) << key.error();
}

}  // namespace
}  // namespace tessaro
