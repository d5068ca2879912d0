// The rows of the command table for file access, dialogs, recent projects and grants.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

void add_grant_commands(CommandTable& table, AppContext& ctx);

}  // namespace tessaro
