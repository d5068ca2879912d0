// The system key store: generic secret items addressed by a service name and an account.
//
// Failures are complete messages: the key store's own description behind one of the prefixes
// below, so every caller reports them the same way.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tessaro::platform {

// The item (or the connection to the key store) cannot be addressed at all.
inline constexpr std::string_view kKeyringErrorPrefix = "Keyring error: ";
// Reading failed for any reason other than a missing item (a locked key store included).
inline constexpr std::string_view kReadKeyErrorPrefix = "Failed to read key: ";
// Creating or replacing the item failed.
inline constexpr std::string_view kStoreKeyErrorPrefix = "Failed to store key: ";

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The secret of the item, or nothing when no such item exists. A store that cannot show its
  // items (locked) fails: it never answers "no item".
  virtual Result<std::optional<std::string>> get(std::string_view service,
                                                 std::string_view account) = 0;

  // Creates the item or replaces its secret, byte for byte.
  virtual Status set(std::string_view service, std::string_view account,
                     std::string_view value) = 0;
};

// The key store of this system (Secret Service on Linux).
std::unique_ptr<SecretStore> make_system_secret_store();

}  // namespace tessaro::platform
