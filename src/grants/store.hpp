// The grant store: what the user handed to the application, the recent projects, and the
// key-store flag. Plain data; the Vault guards it with its lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "grants/path_parts.hpp"

namespace tessaro {

using PathSet = std::set<std::filesystem::path, PathLess>;
using StringSet = std::set<std::string>;  // bytewise order

inline constexpr std::uint32_t kStoreVersion = 3;

struct Store {
  std::vector<std::string> projects;  // as the page passed them, insertion order
  PathSet trees;
  PathSet shallow;
  PathSet files;
  StringSet stems;
  PathSet read_only;
  StringSet read_only_stems;
  bool has_keys = false;
  std::uint32_t version = 0;
};

}  // namespace tessaro
