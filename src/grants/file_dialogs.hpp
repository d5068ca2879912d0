// The open and save dialogs through which the user grants paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "grants/vault.hpp"
#include "platform/dialogs.hpp"

namespace tessaro {

struct FilterSpec {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct PickOpts {
  std::optional<std::string> title;
  bool multiple = false;
  bool directory = false;
  std::vector<FilterSpec> filters;
  std::optional<std::string> default_path;
  bool read_only = false;
};

// `opts` as the page sends it; null or a missing member means the default.
Result<PickOpts> parse_pick_opts(const Json& opts);

// Title, filters, start folder and preset file name of a dialog of the given kind.
platform::DialogRequest dialog_builder(const PickOpts& opts, platform::DialogRequest::Kind kind);

// Null when cancelled, else the picked path (or, with `multiple`, an array of paths); every
// picked path is granted before it is returned.
Result<Json> pick_open(Vault& vault, platform::Dialogs& dialogs, const Json& opts);

// Null when cancelled, else the chosen path, granted as a writable file.
Result<Json> pick_save(Vault& vault, platform::Dialogs& dialogs, const Json& opts);

}  // namespace tessaro
