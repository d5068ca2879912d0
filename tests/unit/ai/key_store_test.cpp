// Key commands against the in-memory key store: which items are written, when the grant store's
// flag is set, and what the status reports.
#include "ai/key_store.hpp"

#include <gtest/gtest.h>

#include "support/memory_secret_store.hpp"

namespace tessaro {
namespace {

// The tests spell the service name out instead of using kKeyStoreService, so a changed constant
// also fails the tests that read items back.
constexpr const char* kService = "com.tessaro.editor";

// Counts calls to set() apart from the value, so a test can tell a flag that was already true from
// one that was recorded again.
class FakeFlag final : public HasKeysFlag {
 public:
  bool get() override { return value; }
  Status set() override {
    ++sets;
    value = true;
    // The value is raised before the failure is returned, so after a failed save get() still
    // answers true; StoreFailuresEndTheSave relies on this.
    if (save_error) return fail(*save_error);
    return ok();
  }
  bool value = false;
  int sets = 0;
  std::optional<std::string> save_error;
};

class KeyStoreTest : public ::testing::Test {
 protected:
  MemorySecretStore memory;
  // Members are initialised in declaration order, so memory must stay above keys, which is
  // constructed from it.
  KeyStore keys{memory};
  FakeFlag flag;
};

TEST(ProviderAccount, MapsTheFourProvidersExactly) {
  EXPECT_EQ(provider_account("anthropic"), "api_key_anthropic");
  EXPECT_EQ(provider_account("google"), "api_key_google");
  EXPECT_EQ(provider_account("openai"), "api_key_openai");
  EXPECT_EQ(provider_account("assemblyai"), "api_key_assemblyai");
  // Names must match exactly: other case, another name for the service, empty text and a trailing
  // space are each refused, and the error repeats the name unchanged.
  for (const char* other : {"Anthropic", "gemini", "", "openai "}) {
    auto account = provider_account(other);
    ASSERT_FALSE(account) << other;
    EXPECT_EQ(account.error(), "Unknown provider: " + std::string(other));
  }
}

TEST(KeyStoreService, IsTheBundleIdentifier) {
  EXPECT_EQ(kKeyStoreService, "com.tessaro.editor");
  EXPECT_EQ(kKeyStoreService.size(), 18u);
}

TEST_F(KeyStoreTest, SavingAKeyStoresItExactlyAndSetsTheFlag) {
  // The trailing newline must survive: the value is not trimmed on its way into the store.
  ASSERT_TRUE(save_api_key(keys, flag, "openai", "sk-abc\n"));
  EXPECT_EQ(memory.item(kService, "api_key_openai"), "sk-abc\n");
  EXPECT_TRUE(flag.value);
  EXPECT_EQ(flag.sets, 1);
  auto status = get_api_key_status(keys, flag);
  // Comparing the dumped text pins the member order as well, and that order is not alphabetical.
  EXPECT_EQ(status.dump(),
            R"({"anthropic":false,"google":false,"openai":true,"assemblyai":false})");
}

TEST_F(KeyStoreTest, BlankValueReplacesTheKeyButLeavesTheFlag) {
  memory.put(kService, "api_key_google", "old-key");
  // White space alone is accepted and overwrites "old-key", but it does not count as a key, so
  // set() is not called.
  ASSERT_TRUE(save_api_key(keys, flag, "google", "  \t"));
  EXPECT_EQ(memory.item(kService, "api_key_google"), "  \t");
  EXPECT_EQ(flag.sets, 0);
  EXPECT_FALSE(flag.value);

  // Raised by hand so that the status really looks at the stored value; with the flag down, false
  // would prove nothing about the blank key.
  flag.value = true;
  EXPECT_EQ(get_api_key_status(keys, flag)["google"], false);
}

TEST_F(KeyStoreTest, UnknownProviderStoresNothing) {
  auto saved = save_api_key(keys, flag, "Anthropic", "key");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Unknown provider: Anthropic");
  // Both counters at zero show that the provider name is checked before anything is written.
  EXPECT_EQ(memory.sets(), 0);
  EXPECT_EQ(flag.sets, 0);
}

TEST_F(KeyStoreTest, StoreFailuresEndTheSave) {
  memory.fail_writes("Failed to store key: no secret service");
  auto saved = save_api_key(keys, flag, "anthropic", "key");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to store key: no secret service");
  // The key is written before the flag is set, so a failed write must leave the flag alone.
  EXPECT_EQ(flag.sets, 0);

  // Now the store works and the flag fails. The save reports the flag's error, yet the key written
  // just before stays in place: there is no rollback.
  memory.fail_writes(std::nullopt);
  flag.save_error = "Failed to record what you opened: disk full";
  saved = save_api_key(keys, flag, "anthropic", "key");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to record what you opened: disk full");
  EXPECT_EQ(memory.item(kService, "api_key_anthropic"), "key");
  EXPECT_TRUE(flag.value);
}

TEST_F(KeyStoreTest, WithoutTheFlagTheKeyStoreIsNotTouched) {
  // Both a single key and a bundle are present, so the all-false answer below can only come from
  // the flag.
  memory.put(kService, "api_key_anthropic", "key");
  memory.put(kService, "api_keys_bundle", R"({"google":"g"})");
  auto status = get_api_key_status(keys, flag);
  EXPECT_EQ(status.dump(),
            R"({"anthropic":false,"google":false,"openai":false,"assemblyai":false})");
  EXPECT_EQ(memory.gets(), 0);
  // put() fills the store without being counted, so sets() shows only writes made by the code
  // under test.
  EXPECT_EQ(memory.sets(), 0);
  EXPECT_EQ(flag.sets, 0);
}

TEST_F(KeyStoreTest, StatusRecordsTheFlagWhenAKeyIsFoundAndIgnoresSaveFailures) {
  flag.value = true;
  flag.save_error = "Failed to create the app data folder: read-only";
  memory.put(kService, "api_key_assemblyai", "aai");
  auto status = get_api_key_status(keys, flag);
  EXPECT_EQ(status["assemblyai"], true);
  // The flag was already true, so this one call comes from the status query finding a key. Its
  // save error does not reach the caller.
  EXPECT_EQ(flag.sets, 1);

  // No present key: the store file is not written again.
  MemorySecretStore empty;
  KeyStore no_keys(empty);
  FakeFlag other;
  other.value = true;
  get_api_key_status(no_keys, other);
  EXPECT_EQ(other.sets, 0);
}

TEST_F(KeyStoreTest, ReadErrorsCountAsAbsent) {
  flag.value = true;
  memory.put(kService, "api_key_openai", "key");
  // The key exists but cannot be read. The status answers false instead of failing, and it writes
  // nothing on the strength of that false answer.
  memory.fail_reads("Failed to read key: the key store is locked");
  auto status = get_api_key_status(keys, flag);
  EXPECT_EQ(status.dump(),
            R"({"anthropic":false,"google":false,"openai":false,"assemblyai":false})");
  EXPECT_EQ(memory.sets(), 0);
}

TEST_F(KeyStoreTest, LegacyBundleIsMovedIntoItemsOnce) {
  flag.value = true;
  // Only non-empty strings under known providers are moved: "google" and "assemblyai" become
  // items, while the empty "openai", the number 42 and the unknown "x" are dropped.
  memory.put(kService, "api_keys_bundle",
             R"({"openai":"","google":"g-key","anthropic":42,"assemblyai":"a-key","x":"y"})");
  auto status = get_api_key_status(keys, flag);
  EXPECT_EQ(status.dump(), R"({"anthropic":false,"google":true,"openai":false,"assemblyai":true})");
  EXPECT_EQ(memory.item(kService, "api_key_google"), "g-key");
  EXPECT_EQ(memory.item(kService, "api_key_assemblyai"), "a-key");
  EXPECT_EQ(memory.item(kService, "api_key_openai"), std::nullopt);
  EXPECT_EQ(memory.item(kService, "api_key_anthropic"), std::nullopt);
  EXPECT_EQ(memory.item(kService, "api_keys_bundle"), "");

  // A later save is not overwritten by the emptied bundle.
  ASSERT_TRUE(save_api_key(keys, flag, "google", "new"));
  get_api_key_status(keys, flag);
  EXPECT_EQ(memory.item(kService, "api_key_google"), "new");
}

TEST_F(KeyStoreTest, BundleThatIsNotJsonIsLeftForTheNextQuery) {
  flag.value = true;
  // Nested past anything the application wrote, it is not read either, so not emptied.
  const std::string deep =
      R"({"openai":"o","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  for (const std::string& bundle : {std::string("not json {"), deep}) {
    memory.put(kService, "api_keys_bundle", bundle);
    get_api_key_status(keys, flag);
    EXPECT_TRUE(memory.item(kService, "api_keys_bundle") == bundle) << bundle.substr(0, 20);
    EXPECT_EQ(memory.item(kService, "api_key_openai"), std::nullopt);
    EXPECT_EQ(memory.sets(), 0);
  }

  memory.put(kService, "api_keys_bundle", R"({"openai":"o"})");
  EXPECT_EQ(get_api_key_status(keys, flag)["openai"], true);
  EXPECT_EQ(memory.item(kService, "api_keys_bundle"), "");
}

TEST_F(KeyStoreTest, AssemblyAiKeyIsReturnedAsStored) {
  auto missing = assemblyai_key(keys);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No AssemblyAI API key set. Add it in Settings.");

  // A blank item counts as no key, the same rule the status query follows.
  memory.put(kService, "api_key_assemblyai", " \n");
  ASSERT_FALSE(assemblyai_key(keys));

  memory.put(kService, "api_key_assemblyai", " aai-key\n");
  EXPECT_EQ(assemblyai_key(keys), " aai-key\n");

  // Here a read error is passed on with its own text, unlike in the status query, where it counts
  // as absent.
  memory.fail_reads("Failed to read key: the key store is locked");
  auto locked = assemblyai_key(keys);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), "Failed to read key: the key store is locked");
}

}  // namespace
}  // namespace tessaro
