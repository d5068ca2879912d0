#include "lib/commands.hpp"

#if __has_include("lib/commands_grants.hpp")
#include "lib/commands_grants.hpp"
#define TESSARO_HAS_GRANT_COMMANDS 1
#endif
#if __has_include("lib/commands_ai.hpp")
#include "lib/commands_ai.hpp"
#define TESSARO_HAS_AI_COMMANDS 1
#endif
#if __has_include("lib/commands_speech.hpp")
#include "lib/commands_speech.hpp"
#define TESSARO_HAS_SPEECH_COMMANDS 1
#endif
#if __has_include("lib/commands_update.hpp")
#include "lib/commands_update.hpp"
#define TESSARO_HAS_UPDATE_COMMANDS 1
#endif

namespace tessaro {

CommandTable build_command_table([[maybe_unused]] AppContext& ctx) {
  CommandTable table;
#ifdef TESSARO_HAS_GRANT_COMMANDS
  add_grant_commands(table, ctx);
#endif
#ifdef TESSARO_HAS_AI_COMMANDS
  add_ai_commands(table, ctx);
#endif
#ifdef TESSARO_HAS_SPEECH_COMMANDS
  add_speech_commands(table, ctx);
#endif
#ifdef TESSARO_HAS_UPDATE_COMMANDS
  add_update_commands(table, ctx);
#endif
  return table;
}

}  // namespace tessaro
