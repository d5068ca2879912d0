/*
 * Passes one table through each command group's function in turn; bridge_declaration walks the
 * result front to back, so reordering these calls can reorder the generated TypeScript.
 */
#include "lib/commands.hpp"

#include "lib/commands_ai.hpp"
#include "lib/commands_grants.hpp"
#include "lib/commands_log.hpp"
#include "lib/commands_preview.hpp"
#include "lib/commands_speech.hpp"
#include "lib/commands_update.hpp"

namespace tessaro {

CommandTable build_command_table(AppContext& ctx, LogFile& log) {
  CommandTable table;
  add_grant_commands(table, ctx);
  add_ai_commands(table, ctx);
  add_speech_commands(table, ctx);
  add_update_commands(table, ctx);
  add_log_commands(table, ctx, log);
  add_preview_commands(table, ctx);
  return table;
}

}  // namespace tessaro
