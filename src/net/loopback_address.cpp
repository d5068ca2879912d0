/*
 * Accepts a typed address only if it parses to plain HTTP on a loopback host without credentials,
 * query or fragment, then builds request URLs from that parsed value.
 */
#include "net/loopback_address.hpp"

#include <vector>

namespace tessaro {

namespace {

constexpr std::string_view kOnlyThisMachine =
    "Only addresses on this machine are accepted: http://127.0.0.1, http://localhost or "
    "http://[::1], with any port and an optional path such as /v1.";

}  // namespace

bool is_loopback_host(const Url& url) {
  if (!url.host) return false;
  const std::string& host = *url.host;
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

Result<Url> local_service_address(std::string_view text) {
  auto url = parse_url(text);
  if (!url || url->scheme != "http" || !is_loopback_host(*url)) {
    return fail(std::string(kOnlyThisMachine));
  }
  if (!url->username.empty() || !url->password.empty()) {
    return fail("The address of a server on this machine must not carry a user name or password.");
  }
  // Tests presence, not content, so a bare trailing "?" or "#" is refused too.
  if (url->query || url->fragment) {
    return fail(
        "The address of a server on this machine must not have a query (?) or a "
        "fragment (#).");
  }
  return std::move(*url);
}

std::string local_endpoint(const Url& base, std::string_view tail) {
  Url endpoint = base;
  // Throws on an opaque path; an http URL always holds a segment list.
  auto segments = std::get<std::vector<std::string>>(base.path);
  while (!segments.empty() && segments.back().empty()) segments.pop_back();
  if (segments.empty()) segments.push_back("v1");
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  path += tail;
  // Serializing without a path leaves scheme, host and port; a query or fragment in `base` would
  // land before the joined path.
  endpoint.path = std::vector<std::string>{};
  std::string text = serialize(endpoint);
  // The serializer ends an empty path with "/": the joined path takes its place.
  if (!text.empty() && text.back() == '/') text.pop_back();
  return text + path;
}

}  // namespace tessaro
