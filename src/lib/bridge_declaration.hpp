// The TypeScript declaration of the command table, for ui/bridge/commands.gen.ts.
#pragma once

#include <string>

#include "lib/command_table.hpp"

namespace tessaro {

std::string bridge_declaration(const CommandTable& table);

}  // namespace tessaro
