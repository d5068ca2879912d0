// The preview's row of the command table: ranges the page expects to be played next, cut ahead.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

void add_preview_commands(CommandTable& table, AppContext& ctx);

}  // namespace tessaro
