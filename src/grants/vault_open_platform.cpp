/*
 * Gathers the platform's folders and login name for the opening; an unset HOME becomes nullopt,
 * since a std::string must not be built from null.
 */
#include <cstdlib>

#include "grants/vault.hpp"
#include "platform/dirs.hpp"

namespace tessaro {

Result<std::unique_ptr<Vault>> open_vault() {
  const char* home = std::getenv("HOME");
  return open_vault(platform::app_data_folder(),
                    home ? std::optional<std::string>(home) : std::nullopt,
                    UserFolders{platform::user_special_folders(), platform::user_settings_folders(),
                                platform::user_login_name()});
}

}  // namespace tessaro
