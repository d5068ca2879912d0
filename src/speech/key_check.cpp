/*
 * Tries a key with one small authenticated request and judges it by the HTTP status alone: 200
 * accepts it, while 401, like any status outside 200 to 299, becomes an error.
 */
#include "speech/key_check.hpp"

#include <string>

#include "net/reason_phrase.hpp"
#include "speech/assemblyai_api.hpp"

namespace tessaro {

Status assemblyai_check_key(HttpClient& http, std::string_view key) {
  HttpRequest req;
  req.method = "GET";
  req.url = "https://" + std::string(kAssemblyAiHost) + "/v2/transcript?limit=1";
  req.headers.push_back({"authorization", std::string(key)});
  req.stall_timeout = kSpeechStallLimit;
  // Only the status matters; whatever body comes is let through without keeping it.
  HttpStreamHandlers discard{nullptr, [](std::string_view) { return true; }};
  auto res = http.send_streaming(req, discard);
  // No status arrived, so this failure says nothing about the key.
  if (!res) return fail("AssemblyAI request failed: " + res.error());
  if (res->status < 200 || res->status > 299) {
    return fail("AssemblyAI error (" + status_line(res->status) + ")");
  }
  return ok();
}

}  // namespace tessaro
