// The complete command table, in the order the page's declaration lists it.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

class LogFile;

CommandTable build_command_table(AppContext& ctx, LogFile& log);

}  // namespace tessaro
