// How one picked path becomes grants in the store.
#pragma once

#include <filesystem>

#include "grants/store.hpp"

namespace tessaro {

void grant_store(Store& store, const std::filesystem::path& resolved, bool is_folder,
                 const std::filesystem::path& home, bool read_only);

}  // namespace tessaro
