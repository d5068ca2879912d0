/*
 * Adds the commands that check for, download and open an update. A check remembers the manifest it
 * returns, a download is refused unless its address, hash and version match what was remembered,
 * and opening works from the pending entry in the context that the download is also given. The
 * remembered manifests live in memory, so a new run has to check again before it can download.
 */
#include "lib/commands_update.hpp"

#include <memory>

#include "base/utf8.hpp"
#include "platform/dirs.hpp"
#include "platform/update_handoff.hpp"
#include "update/download.hpp"
#include "update/fetch_manifest.hpp"
#include "update/open_update.hpp"
#include "update/pending_open.hpp"
#include "update/verified_updates.hpp"

namespace tessaro {

// The context itself is captured by reference and must outlive the table.
void add_update_commands(CommandTable& table, AppContext& ctx) {
  const auto str = ArgType::string;
  const auto async = CommandKind::async;
  // What the checks of this run verified; owned by the two commands that need it.
  auto verified = std::make_shared<VerifiedUpdates>();

  table.push_back(
      {"fetch_update_manifest",
       {},
       "{ version: string; sha256: string; url: string; pub_date?: string; notes?: string } | null",
       async,
       [&ctx, verified](const CallArgs&) -> Result<Json> {
         // Two layers: a failed result is an error for the page, while a successful but empty one
         // means there is no update to offer and becomes null.
         auto manifest = fetch_update_manifest(ctx.http, running_version());
         if (!manifest) return fail(std::move(manifest.error()));
         if (!*manifest) return Json(nullptr);
         // Remembered before the answer is returned, so a download the page asks for as soon as it
         // has the manifest already finds it.
         verified->remember(**manifest);
         return manifest_to_json(**manifest);
       }});
  table.push_back({"download_verified_dmg",
                   {{"url", str}, {"expectedSha256", str}, {"expectedVersion", str}},
                   "string",
                   async,
                   [&ctx, verified](const CallArgs& a) -> Result<Json> {
                     const std::string& url = a.string("url");
                     const std::string& sha256 = a.string("expectedSha256");
                     const std::string& version = a.string("expectedVersion");
                     // Malformed values keep their own messages; then nothing is fetched that
                     // could not be installed, or that this run did not verify.
                     if (auto valid =
                             check_download_arguments(url, sha256, version, running_version());
                         !valid) {
                       return fail(std::move(valid.error()));
                     }
                     // Comes before the lookup below, so a build that cannot install updates
                     // itself answers with its own instructions even when the values were never
                     // verified.
                     if (auto handoff = platform::update_handoff(); !handoff.available) {
                       return fail(std::move(handoff.how_to_update));
                     }
                     // The three values are looked up together, exactly as the page sent them
                     // back.
                     if (!verified->contains(url, sha256, version)) {
                       return fail(std::string(kUnverifiedDownloadMessage));
                     }
                     // The folders and the running version are read at each download, not once
                     // when the table is built.
                     DownloadContext download{ctx.http,
                                              ctx.events,
                                              ctx.pending_open,
                                              platform::app_data_folder(),
                                              platform::downloads_folder(),
                                              default_signing_tools(),
                                              running_version()};
                     auto path = download_verified_dmg(download, url, sha256, version);
                     if (!path) return fail(std::move(path.error()));
                     // A path may hold bytes that are not UTF-8, so the text for the page can
                     // differ from the real name. Opening does not depend on it:
                     // `open_downloaded_update` takes no path.
                     return Json(lossy_utf8(path->string()));
                   }});
  table.push_back(
      {"open_downloaded_update", {}, "null", async, [&ctx](const CallArgs&) -> Result<Json> {
         // What to open comes from the context alone, so the page cannot name a file here.
         auto opened = open_downloaded_update(ctx.pending_open, ctx.opener);
         if (!opened) return fail(std::move(opened.error()));
         return Json(nullptr);
       }});
  // Whether a verified update can be installed from here; where it cannot, the page still shows
  // that a newer version exists and says how this build is updated instead.
  table.push_back({"get_update_handoff",
                   {},
                   "{ available: boolean; howToUpdate?: string }",
                   async,
                   [](const CallArgs&) -> Result<Json> {
                     auto handoff = platform::update_handoff();
                     Json answer = {{"available", handoff.available}};
                     // Set only when `available` is false; otherwise the answer is just
                     // {"available": true}.
                     if (!handoff.available) answer["howToUpdate"] = handoff.how_to_update;
                     return answer;
                   }});
}

}  // namespace tessaro
