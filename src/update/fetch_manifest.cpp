/*
 * Fetches the update manifest over HTTPS, has its signature verified and compares its version with
 * the running one. The outcome is threefold: a failure, an empty optional when there is nothing
 * newer, or the manifest. The body goes through the status, UTF-8 and signature checks in that
 * order, and its version is read only after the last of them.
 */
#include "update/fetch_manifest.hpp"

#include <chrono>

#include "base/utf8.hpp"
#include "net/answer_limits.hpp"
#include "net/reason_phrase.hpp"
#include "update/update_client.hpp"
#include "update/update_settings.hpp"

namespace tessaro {

Result<std::optional<UpdateManifest>> fetch_update_manifest(HttpClient& http,
                                                            const VersionNumbers& running,
                                                            std::string_view public_key_base64) {
  auto client = update_client(http);
  if (!client) return fail("Failed to build HTTP client: " + client.error());

  HttpRequest request;
  request.url = "https://" + std::string(update_settings::kUpdateHost) +
                std::string(update_settings::kManifestPath);
  // Every check must see the manifest as published now, never a cached copy.
  request.headers.push_back({"cache-control", "no-cache"});
  // Bounds the whole exchange, not just the wait between bytes.
  request.total_timeout = std::chrono::seconds(20);
  request.max_response_bytes = kSmallAnswerLimit;

  auto response = client->send(std::move(request));
  // An oversized answer arrives as an ordinary send failure and is recognised by its text alone,
  // so the limit passed here must be the one set on the request.
  if (!response) {
    // The server was reached; what it sent is just not a manifest.
    if (response.error() == answer_too_large(kSmallAnswerLimit)) {
      return fail("Couldn't read the update manifest: " + response.error());
    }
    return fail("Couldn't reach the update server: " + response.error());
  }
  // Only 2xx counts as an answer; a 304, for instance, is a failure because no cached copy is held
  // here.
  if (response->status < 200 || response->status > 299) {
    return fail("The update server answered with HTTP " + status_line(response->status) + ".");
  }
  if (!is_valid_utf8(response->body)) {
    return fail("Couldn't read the update manifest: the answer is not UTF-8 text");
  }

  auto manifest = verify_signed_manifest(response->body, public_key_base64);
  if (!manifest) return fail(std::move(manifest.error()));
  auto claimed = parse_claimed_version(manifest->version);
  if (!claimed) return fail(std::move(claimed.error()));
  // Not being newer is a normal outcome, so the reason is dropped: running 1.4.2 against a
  // manifest for 1.4.2 gives an empty optional.
  if (!require_strictly_newer(*claimed, running)) return std::optional<UpdateManifest>();
  return std::optional<UpdateManifest>(std::move(*manifest));
}

Result<std::optional<UpdateManifest>> fetch_update_manifest(HttpClient& http,
                                                            const VersionNumbers& running) {
  return fetch_update_manifest(http, running, update_settings::update_public_key_base64());
}

}  // namespace tessaro
