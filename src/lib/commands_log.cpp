/*
 * Gives the page three commands on the application's log: adding a line, opening the folder, and
 * collecting diagnostics. They share the one LogFile passed in, held by reference like ctx, so
 * both must outlive the table.
 */
#include "lib/commands_log.hpp"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/log_file.hpp"
#include "base/private_folder.hpp"
#include "base/utf8.hpp"

namespace tessaro {
namespace {

// Gives system name, release and machine, for example "Linux 6.1.0 x86_64". If uname fails the
// plain name still fills the field, so diagnostics are not lost over it.
std::string platform_line() {
  utsname names{};
  if (uname(&names) != 0) return "Linux";
  return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

}  // namespace

std::string folder_uri(const std::string& path) {
  std::string out = "file://";
  for (const char c : path) {
    // isalnum is undefined for negative values, which a plain char may hold above 127. Unsigned
    // also keeps the escape at two digits: byte 0xC3 gives %C3.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      // Room for the percent sign, two hex digits and the closing zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", u);
      out.append(escaped);
    }
  }
  return out;
}

void add_log_commands(CommandTable& table, AppContext& ctx, LogFile& log) {
  table.push_back({"write_log",
                   {{"line", ArgType::string}},
                   "null",
                   CommandKind::sync,
                   [&log](const CallArgs& a) -> Result<Json> {
                     std::string line = a.string("line");
                     // The limit counts bytes and may split a multi-byte character, so the UTF-8
                     // conversion below has to come after the cut.
                     if (line.size() > kPageLogLineLimit) line.resize(kPageLogLineLimit);
                     log.append("[page] " + lossy_utf8(line));
                     return Json(nullptr);
                   }});
  table.push_back({"open_log_folder",
                   {},
                   "null",
                   CommandKind::async,
                   [&ctx, &log](const CallArgs&) -> Result<Json> {
                     std::error_code ec;
                     // Created first, since the file manager can only show a folder that exists.
                     create_private_folders(log.folder(), ec);
                     if (ec) return fail("Cannot create the log folder: " + ec.message());
                     auto opened = ctx.opener.open_uri(folder_uri(log.folder().string()));
                     if (!opened) return fail("Cannot open the log folder: " + opened.error());
                     return Json(nullptr);
                   }});
  table.push_back({"read_diagnostics",
                   {},
                   "{ version: string; platform: string; logFolder: string; lines: string[] }",
                   CommandKind::async,
                   [&log](const CallArgs&) -> Result<Json> {
                     Json lines = Json::array();
                     for (auto& line : log.last_lines(kDiagnosticLines)) {
                       // Log lines can hold arbitrary bytes, while JSON text has to be UTF-8.
                       lines.push_back(lossy_utf8(line));
                     }
                     return Json{{"version", std::string(TESSARO_VERSION)},
                                 {"platform", platform_line()},
                                 {"logFolder", log.folder().string()},
                                 {"lines", std::move(lines)}};
                   }});
}

}  // namespace tessaro
