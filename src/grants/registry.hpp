// The list of recent projects, kept in the grant store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "grants/vault.hpp"

namespace tessaro {

std::vector<std::string> registry_list(const Vault& vault);

// Adds the path exactly as given, once; only a path the user can reach may be listed.
Status registry_add(Vault& vault, std::string_view path);

// Removes the project and withdraws the grants only it needed: its file and backups, and every
// folder grant that no remaining project lies in.
Status registry_remove(Vault& vault, std::string_view path);

}  // namespace tessaro
