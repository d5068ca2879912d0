// JSON as the core reads and writes it: key order is kept where files are written.
#pragma once

#include <nlohmann/json.hpp>

namespace tessaro {

using Json = nlohmann::ordered_json;

}  // namespace tessaro
