// The speech service's rows of the command table: upload of a media file's sound, and the
// start and reading of transcription jobs.
#pragma once

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

void add_speech_commands(CommandTable& table, AppContext& ctx);

}  // namespace tessaro
