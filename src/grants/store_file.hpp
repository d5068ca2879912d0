// The grant store file "access.json": reading, writing and bringing older layouts up to date.
// Pure: text in, text out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "grants/folder_rules.hpp"
#include "grants/store.hpp"

namespace tessaro {

// Every key is optional; unknown keys are ignored; a key that occurs twice in any object, a
// value of the wrong type or anything but one JSON object makes the text unreadable.
Result<Store> parse_store(std::string_view text);

// Keys in their fixed order, two-space indentation, no trailing newline. Fails when a path
// is not valid UTF-8 (JSON cannot carry it).
Result<std::string> serialize_store(const Store& store);

// Brings a store older than the current layout up to date (the caller saves it).
void migrate_store(Store& store, const FolderRules& rules);

}  // namespace tessaro
