// The decisions made for every path the page names, against the user's grants.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "grants/store.hpp"
#include "grants/vault.hpp"

namespace tessaro {

bool permits(const Vault& vault, const std::filesystem::path& resolved);

// For paths that must exist: the resolved path, or why it may not be touched.
Result<std::filesystem::path> validate_path_exists(const Vault& vault, std::string_view text);

// For paths that may not exist yet: the resolved target, or why it may not be written.
Result<std::filesystem::path> validate_path_for_write(const Vault& vault, std::string_view text);

// Whether writing or deleting `target` is refused because it was opened read-only. Takes the
// store the caller has locked.
bool read_only_refuses(const Store& store, const std::filesystem::path& target);

}  // namespace tessaro
