#include "lib/commands_speech.hpp"

#include <iostream>
#include "ai/key_store.hpp"
#include "grants/vault.hpp"

#include "net/http_client.hpp"
#include "speech/extraction.hpp"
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
}

}  // namespace tessaro
