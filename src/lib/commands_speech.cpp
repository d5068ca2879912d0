#include "lib/commands_speech.hpp"

#include <iostream>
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
  table.push_back({"transcribe_on_this_machine",
                   {{"filePath", str}},
                   "Record<string, unknown>",
                   CommandKind::async,
                   [&vault, &http, local_file](const CallArgs& a) -> Result<Json> {
                     auto services = load_local_services(local_file);
                     if (!services) return fail(services.error());
                     return transcribe_on_this_machine(vault, http, *services,
                                                       a.string("filePath"));
                   }});
  table.push_back({"test_local_speech",
                   {{"speechUrl", str}, {"speechModel", str}},
                   "string",
                   CommandKind::async,
                   [&http](const CallArgs& a) -> Result<Json> {
                     auto status =
                         test_local_speech(http, a.string("speechUrl"), a.string("speechModel"));
                     if (!status) return fail(status.error());
                     return Json(std::move(*status));
                   }});
}

}  // namespace tessaro
