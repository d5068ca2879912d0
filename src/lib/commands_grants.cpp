/*
 * Fills the command table with handlers that turn a call from the page into work on the vault, the
 * system's dialogs or the files opened from outside. A handler reads its arguments by name from
 * CallArgs, calls one function with the vault, and turns the outcome into JSON or a failure with
 * that function's message. The handlers that change files also share one record of write stamps,
 * which last_write_stamp reads back, so the page has to write first and ask afterwards. That
 * record and the summary cache belong to the handlers through shared pointers, while the vault and
 * dialogs are held by reference.
 */
#include "lib/commands_grants.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "grants/file_commands.hpp"
#include "grants/file_dialogs.hpp"
#include "grants/outside_open.hpp"
#include "grants/registry.hpp"
#include "grants/summary_read.hpp"
#include "grants/vault.hpp"

namespace tessaro {

namespace {

// Fits commands with nothing to return into the table's result type: success becomes JSON null,
// the "null" their rows declare, and a failure keeps its message.
Result<Json> null_or_error(const Status& status) {
  if (!status) return fail(status.error());
  return Json(nullptr);
}

// The stamp of the file each text write put in place, by the path the page gave. The page asks
// for it after its write instead of stamping the file again, which by then may hold another
// program's write that the page would take for its own.
class LastWriteStamps {
 public:
  // Passing nullopt means "unknown" and removes the entry, so a path in the map has the stamp of
  // the latest write recorded for it.
  void record(const std::string& path, std::optional<std::string> stamp) {
    std::lock_guard lock(mutex_);
    if (stamp) {
      stamps_[path] = std::move(*stamp);
    } else {
      // An older stamp must not survive here, as it would describe contents that may since have
      // been replaced. Erasing a path that was never recorded does nothing.
      stamps_.erase(path);
    }
  }
  // Asking does not use the stamp up: the same answer comes back until the next record() for that
  // path. An unknown path gives null, which is an answer and not a failure.
  Json of(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = stamps_.find(path);
    return found == stamps_.end() ? Json(nullptr) : Json(found->second);
  }

 private:
  // Mutable so that the const of() can lock it; both methods hold it for the whole of their work
  // on the map.
  mutable std::mutex mutex_;
  // Keyed by the exact text of the path, so two spellings of one file are two entries, and a stamp
  // is found only under the spelling used for the write.
  std::map<std::string, std::string> stamps_;
};

// Starts from an explicit array because a default Json is null: an empty list must reach the page
// as [] to match "string[]".
Json strings_json(std::vector<std::string> items) {
  Json out = Json::array();
  for (std::string& s : items) out.push_back(std::move(s));
  return out;
}

}  // namespace

// The handlers keep references into ctx, so ctx has to outlive the table and whatever copies of
// its handlers are made.
void add_grant_commands(CommandTable& table, AppContext& ctx) {
  Vault& vault = ctx.vault;
  platform::Dialogs& dialogs = ctx.dialogs;
  const auto str = ArgType::string;
  const auto sync = CommandKind::sync;
  const auto dialog = CommandKind::dialog;

  table.push_back({"read_text_file",
                   {{"path", str}},
                   "string",
                   sync,
                   [&vault](const CallArgs& a) -> Result<Json> {
                     auto text = read_text_file(vault, a.string("path"));
                     if (!text) return fail(text.error());
                     return Json(std::move(*text));
                   }});
  // Beside the grant store: what this machine has read of the files, never a project's own.
  auto summaries =
      std::make_shared<SummaryCache>(vault.store_file().parent_path() / "project_summaries.json");
  table.push_back({"project_summary",
                   {{"path", str}},
                   "{ id: string | null; name: string | null; projectMode: string | null; "
                   "createdAt: string | null; updatedAt: string | null; description: string | "
                   "null; transcripts: number | null; narratives: number | null; localOnly?: "
                   "unknown } | null",
                   CommandKind::async,
                   [&vault, summaries](const CallArgs& a) -> Result<Json> {
                     // Two layers come back: a failed Result is an error for the page, while a
                     // good Result around an empty optional means there is no summary and is sent
                     // as null.
                     auto summary = read_project_summary(vault, a.string("path"), *summaries);
                     if (!summary) return fail(summary.error());
                     return *summary ? std::move(**summary) : Json(nullptr);
                   }});
  // One record for the write, copy, delete and last_write_stamp handlers; a separate one in a
  // handler would leave the others answering with outdated stamps.
  auto last_writes = std::make_shared<LastWriteStamps>();
  table.push_back(
      {"write_text_file",
       {{"path", str}, {"contents", str}},
       "null",
       sync,
       [&vault, last_writes](const CallArgs& a) {
         // Taken once so that the write and the record use the same text as key.
         const std::string path = a.string("path");
         std::string stamp;
         // Long contents may come beside the JSON arguments as a stream. The pointer is null when
         // they did not, and only then is "contents" read as a string. Both ways fill the same
         // stamp.
         const StreamedText* streamed = a.streamed("contents");
         Status written = streamed ? write_text_file_streamed(vault, path, streamed->size,
                                                              streamed->write_to, &stamp)
                                   : write_text_file(vault, path, a.string("contents"), &stamp);
         // A failed write may have left either file; nothing is known of it.
         last_writes->record(path, written ? std::optional(std::move(stamp)) : std::nullopt);
         return null_or_error(written);
       }});
  table.push_back({"write_binary_file_base64",
                   {{"path", str}, {"dataBase64", str}},
                   "null",
                   sync,
                   [&vault, last_writes](const CallArgs& a) {
                     // Forgotten before the write and whatever its outcome: after a text write to
                     // "/a" and then a binary write to "/a", last_write_stamp answers null, not
                     // the stamp of the text.
                     last_writes->record(a.string("path"), std::nullopt);
                     return null_or_error(
                         write_binary_file_base64(vault, a.string("path"), a.string("dataBase64")));
                   }});
  table.push_back({"copy_project_file",
                   {{"from", str}, {"to", str}, {"stamp", str}},
                   "null",
                   sync,
                   [&vault, last_writes](const CallArgs& a) {
                     // Not this page's text: nothing is known of the copy's stamp.
                     last_writes->record(a.string("to"), std::nullopt);
                     // Only the destination's stamp is dropped above; what is recorded for "from"
                     // still holds, since the copy's target is the path that changes.
                     return null_or_error(copy_project_file(vault, a.string("from"), a.string("to"),
                                                            a.string("stamp")));
                   }});
  table.push_back({"list_directory",
                   {{"path", str}},
                   "string[]",
                   sync,
                   [&vault](const CallArgs& a) -> Result<Json> {
                     auto entries = list_directory(vault, a.string("path"));
                     if (!entries) return fail(entries.error());
                     return strings_json(std::move(*entries));
                   }});
  table.push_back({"check_file_exists",
                   {{"path", str}},
                   "boolean",
                   sync,
                   [&vault](const CallArgs& a) -> Result<Json> {
                     auto exists = check_file_exists(vault, a.string("path"));
                     if (!exists) return fail(exists.error());
                     // False is a successful answer here; a check that could not be made has
                     // already left as a failure.
                     return Json(*exists);
                   }});
  table.push_back({"volume_connected",
                   {{"path", str}},
                   "boolean",
                   sync,
                   [&vault](const CallArgs& a) -> Result<Json> {
                     return Json(volume_connected(vault, a.string("path")));
                   }});
  table.push_back(
      {"file_stamp", {{"path", str}}, "string", sync, [&vault](const CallArgs& a) -> Result<Json> {
         // Asks for the stamp at the time of the call, so it can reflect another program's write.
         // last_write_stamp instead repeats what the page's own write reported.
         auto stamp = file_stamp(vault, a.string("path"));
         if (!stamp) return fail(stamp.error());
         return Json(std::move(*stamp));
       }});
  table.push_back({"last_write_stamp",
                   {{"path", str}},
                   "string | null",
                   sync,
                   [last_writes](const CallArgs& a) -> Result<Json> {
                     // Answers from memory alone, without the vault. Null covers a path never
                     // written as text, a failed write, and a later binary write, copy or delete.
                     return last_writes->of(a.string("path"));
                   }});
  table.push_back(
      {"delete_file", {{"path", str}}, "null", sync, [&vault, last_writes](const CallArgs& a) {
         // Dropped even if the delete then fails: the page loses a stamp it can ask for again
         // through file_stamp, but never keeps one for a file that is gone.
         last_writes->record(a.string("path"), std::nullopt);
         return null_or_error(delete_file(vault, a.string("path")));
       }});
  table.push_back({"pick_open",
                   {{"opts", ArgType::pick_opts}},
                   "string | string[] | null",
                   dialog,
                   [&vault, &dialogs](const CallArgs& a) {
                     // The options may be JSON null here, because the dispatcher stores null for
                     // options the page left out.
                     return pick_open(vault, dialogs, a.json("opts"));
                   }});
  table.push_back({"pick_save",
                   {{"opts", ArgType::pick_opts}},
                   "string | null",
                   dialog,
                   [&vault, &dialogs](const CallArgs& a) {
                     return pick_save(vault, dialogs, a.json("opts"));
                   }});
  table.push_back({"registry_list", {}, "string[]", sync, [&vault](const CallArgs&) {
                     // Result<Json> is spelled out because the lambda declares no return type.
                     return Result<Json>(strings_json(registry_list(vault)));
                   }});
  table.push_back({"registry_add", {{"path", str}}, "null", sync, [&vault](const CallArgs& a) {
                     return null_or_error(registry_add(vault, a.string("path")));
                   }});
  table.push_back({"registry_remove", {{"path", str}}, "null", sync, [&vault](const CallArgs& a) {
                     return null_or_error(registry_remove(vault, a.string("path")));
                   }});
  // Project files the application was asked to open from outside, admitted (granted and
  // listed) or refused with the user's message; each is handed over once.
  table.push_back({"take_outside_opens",
                   {},
                   "{ path: string; error: string | null }[]",
                   sync,
                   [&opens = ctx.outside_opens](const CallArgs&) {
                     Json out = Json::array();
                     // take() hands over the waiting entries, so their strings can be moved out; a
                     // page that drops this answer cannot get them by asking again.
                     for (OutsideOpen& open : opens.take()) {
                       // A list of pairs that start with a string becomes a JSON object. A null
                       // error marks an admitted file, as in {"path": "/p", "error": null}; a
                       // refused one has its message there.
                       out.push_back(Json{
                           {"path", std::move(open.path)},
                           {"error", open.error ? Json(std::move(*open.error)) : Json(nullptr)}});
                     }
                     return Result<Json>(std::move(out));
                   }});
  table.push_back(
      {"list_reachable_paths",
       {},
       "{ path: string; kind: \"folder\" | \"folder-top-level\" | \"file\" | \"file-read-only\" "
       "}[]",
       sync,
       [&vault](const CallArgs&) {
         Json out = Json::array();
         // The entries are moved from, which is fine as the list was made for this call alone.
         for (GrantEntry& e : list_reachable_paths(vault)) {
           out.push_back(Json{{"path", std::move(e.path)}, {"kind", std::move(e.kind)}});
         }
         return Result<Json>(std::move(out));
       }});
  table.push_back(
      {"revoke_reachable_path", {{"path", str}}, "null", sync, [&vault](const CallArgs& a) {
         return null_or_error(
             revoke_reachable_path(vault, std::filesystem::path(a.string("path"))));
       }});
}

}  // namespace tessaro
