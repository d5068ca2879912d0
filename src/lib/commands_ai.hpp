// The rows of the command table for service keys and AI generation.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

void add_ai_commands(CommandTable& table, AppContext& ctx);

}  // namespace tessaro
