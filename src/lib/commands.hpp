// The complete command table, in the order the page's declaration lists it.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

CommandTable build_command_table(AppContext& ctx);

}  // namespace tessaro
