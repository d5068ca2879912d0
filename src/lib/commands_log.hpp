// The page's way to the application's log: its bracketed console diagnostics go in, and
// Settings → About opens the log's folder and copies the diagnostics out.
#pragma once

#include <string>

#include "lib/app_context.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

class LogFile;

// How many of the log's last lines "Copy diagnostics" carries.
inline constexpr std::size_t kDiagnosticLines = 200;
// The longest line the page may hand the log; the rest is cut.
inline constexpr std::size_t kPageLogLineLimit = 2000;

// A folder as a file:// address for the system's file manager, each byte outside the
// unreserved set and '/' percent-encoded.
std::string folder_uri(const std::string& path);

void add_log_commands(CommandTable& table, AppContext& ctx, LogFile& log);

}  // namespace tessaro
