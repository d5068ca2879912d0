#include "lib/commands.hpp"

#include "lib/commands_grants.hpp"
#include "lib/commands_ai.hpp"
#if __has_include("lib/commands_speech.hpp")
#include "lib/commands_speech.hpp"
#define TESSARO_HAS_SPEECH_COMMANDS 1
#endif
#include "lib/commands_update.hpp"

namespace tessaro {

CommandTable build_command_table([[maybe_unused]] AppContext& ctx) {
  CommandTable table;
  add_grant_commands(table, ctx);
  add_ai_commands(table, ctx);
#ifdef TESSARO_HAS_SPEECH_COMMANDS
  add_speech_commands(table, ctx);
#endif
  add_update_commands(table, ctx);
  return table;
}

}  // namespace tessaro
