/*
 * Connects the page to transcription, by the remote service or by a server on this machine, and to
 * the probing of media files. The remote path takes three calls in order: the upload gives an
 * address, starting a job with that address gives an id, and polling takes the id. The local path
 * is one long call, whose cancel flag sits in a shared list for as long as it runs, so that a
 * separate command can reach it.
 */
#include "lib/commands_speech.hpp"

#include <atomic>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include "ai/key_store.hpp"
#include "grants/vault.hpp"

#include "ai/local_services.hpp"
#include "net/http_client.hpp"
#include "speech/extraction.hpp"
#include "speech/local_transcription.hpp"
#include "speech/media_probe.hpp"
#include "speech/transcription.hpp"
#include "speech/upload.hpp"

namespace tessaro {

namespace {

// The transcriptions on this machine in flight. "Cancel All" ends them at once: the server may
// work for hours on one file, and the user has said they no longer want it.
class RunningLocalJobs {
 public:
  // The flag is owned jointly by the list and the caller, so it stays valid for the job whichever
  // lets go first. A new flag starts false: an earlier cancel does not touch later jobs.
  std::shared_ptr<std::atomic<bool>> begin() {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard guard(mutex_);
    flags_.push_back(flag);
    return flag;
  }
  // Compares pointers, not the flags' values, so only this job's entry goes even when several
  // flags are all true.
  void end(const std::shared_ptr<std::atomic<bool>>& flag) {
    std::lock_guard guard(mutex_);
    std::erase(flags_, flag);
  }
  // Only sets the flags and does not wait. Entries stay listed until their jobs call end(), and
  // with no jobs running nothing happens.
  void cancel_all() {
    std::lock_guard guard(mutex_);
    for (const auto& flag : flags_) flag->store(true);
  }

 private:
  // Needed because jobs begin and end in async handlers while the cancel command walks the same
  // list.
  std::mutex mutex_;
  std::vector<std::shared_ptr<std::atomic<bool>>> flags_;
};

}  // namespace

void add_speech_commands(CommandTable& table, AppContext& ctx) {
  Vault& vault = ctx.vault;
  KeyStore& keys = ctx.keys;
  HttpClient& http = ctx.http;
  const auto str = ArgType::string;

  table.push_back({"extract_and_upload",
                   {{"filePath", str}},
                   "string",
                   CommandKind::async,
                   [&vault, &keys, &http](const CallArgs& a) -> Result<Json> {
                     auto url = extract_and_upload(vault, keys, http, a.string("filePath"));
                     if (!url) return fail(url.error());
                     return Json(std::move(*url));
                   }});
  table.push_back({"assemblyai_start_transcription",
                   {{"uploadUrl", str}},
                   "string",
                   CommandKind::async,
                   [&keys, &http](const CallArgs& a) -> Result<Json> {
                     auto id = assemblyai_start_transcription(keys, http, a.string("uploadUrl"));
                     if (!id) return fail(id.error());
                     return Json(std::move(*id));
                   }});
  table.push_back({"assemblyai_poll_transcription",
                   {{"transcriptId", str}},
                   "Record<string, unknown>",
                   CommandKind::async,
                   [&keys, &http](const CallArgs& a) -> Result<Json> {
                     // The service's answer is already a Result<Json>, so both the record and a
                     // failure pass through as they are.
                     return assemblyai_poll_transcription(keys, http, a.string("transcriptId"));
                   }});
  table.push_back({"probe_media",
                   {{"path", str}},
                   "{ durationSeconds: number | null; hasVideo: boolean; frameRate: number | null; "
                   "startTimecode: { text: string; rate: number; dropFrame: boolean } | null; "
                   "timeReferenceSeconds: number | null; audioChannels: number | null; "
                   "audioSampleRate: number | null }",
                   CommandKind::async,
                   [&vault](const CallArgs& a) -> Result<Json> {
                     // Resolved on each call because the probe tool is looked for beside ffmpeg;
                     // without ffmpeg the file is not probed at all.
                     auto ffmpeg = resolve_ffmpeg_path();
                     if (!ffmpeg) return fail(ffmpeg.error());
                     auto facts =
                         probe_media(vault, ffprobe_beside(*ffmpeg), a.string("path"), std::cerr);
                     if (!facts) return fail(facts.error());
                     return media_facts_json(*facts);
                   }});
  // Read when the request starts, as the local model's: a save meanwhile applies to the next.
  const std::filesystem::path local_file =
      ctx.vault.store_file().parent_path() / "local_services.json";
  // Shared by the transcribing and cancelling handlers, which must see the same list for a cancel
  // to reach a job.
  auto running = std::make_shared<RunningLocalJobs>();
  table.push_back({"transcribe_on_this_machine",
                   {{"filePath", str}},
                   "Record<string, unknown>",
                   CommandKind::async,
                   [&vault, &http, local_file, running](const CallArgs& a) -> Result<Json> {
                     auto services = load_local_services(local_file);
                     if (!services) return fail(services.error());
                     // Registered only once the settings are read, so the early return above
                     // leaves no flag behind.
                     const auto cancel = running->begin();
                     auto answer = transcribe_on_this_machine(vault, http, *services,
                                                              a.string("filePath"), {}, cancel);
                     // Comes before the answer is returned, whether that answer is a transcript or
                     // a failure, so a finished job is no longer in the list.
                     running->end(cancel);
                     return answer;
                   }});
  table.push_back({"test_local_speech",
                   {{"speechUrl", str}, {"speechModel", str}},
                   "string",
                   CommandKind::async,
                   [&http](const CallArgs& a) -> Result<Json> {
                     // Tries the values given in the call, not the saved file, so settings can be
                     // tested before they are saved.
                     auto status =
                         test_local_speech(http, a.string("speechUrl"), a.string("speechModel"));
                     if (!status) return fail(status.error());
                     return Json(std::move(*status));
                   }});
  table.push_back({"cancel_transcription_on_this_machine",
                   {},
                   "null",
                   CommandKind::sync,
                   [running](const CallArgs&) -> Result<Json> {
                     // Returns as soon as the flags are set; each transcription call still gives
                     // its own answer to the page.
                     running->cancel_all();
                     return Json(nullptr);
                   }});
}

}  // namespace tessaro
