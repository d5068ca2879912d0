// How one picked path becomes grants in the store.
#pragma once

#include <filesystem>

#include "grants/folder_rules.hpp"
#include "grants/store.hpp"

namespace tessaro {

void grant_store(Store& store, const std::filesystem::path& resolved, bool is_folder,
                 const FolderRules& rules, bool read_only);

}  // namespace tessaro
