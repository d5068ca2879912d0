// The rows of the command table for the self-update.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

void add_update_commands(CommandTable& table, AppContext& ctx);

}  // namespace tessaro
