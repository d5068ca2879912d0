#include "lib/commands_update.hpp"

#include "base/utf8.hpp"
#include "platform/dirs.hpp"
#include "update/download.hpp"
#include "update/fetch_manifest.hpp"
#include "update/open_update.hpp"
#include "update/pending_open.hpp"

namespace tessaro {

void add_update_commands(CommandTable& table, AppContext& ctx) {
  const auto str = ArgType::string;
  const auto async = CommandKind::async;

  table.push_back(
      {"fetch_update_manifest",
       {},
       "{ version: string; sha256: string; url: string; pub_date?: string; notes?: string } | null",
       async,
       [&ctx](const CallArgs&) -> Result<Json> {
         auto manifest = fetch_update_manifest(ctx.http, running_version());
         if (!manifest) return fail(std::move(manifest.error()));
         if (!*manifest) return Json(nullptr);
         return manifest_to_json(**manifest);
       }});
  table.push_back({"download_verified_dmg",
                   {{"url", str}, {"expectedSha256", str}, {"expectedVersion", str}},
                   "string",
                   async,
                   [&ctx](const CallArgs& a) -> Result<Json> {
                     DownloadContext download{ctx.http,
                                              ctx.events,
                                              ctx.pending_open,
                                              platform::app_data_folder(),
                                              platform::downloads_folder(),
                                              default_signing_tools(),
                                              running_version()};
                     auto path = download_verified_dmg(download, a.string("url"),
                                                       a.string("expectedSha256"),
                                                       a.string("expectedVersion"));
                     if (!path) return fail(std::move(path.error()));
                     return Json(lossy_utf8(path->string()));
                   }});
  table.push_back(
      {"open_downloaded_update", {}, "null", async, [&ctx](const CallArgs&) -> Result<Json> {
         auto opened = open_downloaded_update(ctx.pending_open, ctx.opener);
         if (!opened) return fail(std::move(opened.error()));
         return Json(nullptr);
       }});
}

}  // namespace tessaro
