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

// Whether `text` names nothing on disk where the grants would let the page read: a granted file
// since removed, or a missing one in a granted folder. Only the names after the longest part of
// the path that is there may be missing, and that part must resolve, so no link whose target
// is gone, and no place the grants do not cover, is ever said to be missing: there the page
// learns nothing about what exists.
bool granted_but_gone(const Vault& vault, std::string_view text);

// For paths that may not exist yet: the resolved target, or why it may not be written.
Result<std::filesystem::path> validate_path_for_write(const Vault& vault, std::string_view text);

// Whether writing or deleting `target` is refused because it was opened read-only. Takes the
// store the caller has locked.
bool read_only_refuses(const Store& store, const std::filesystem::path& target);

}  // namespace tessaro
