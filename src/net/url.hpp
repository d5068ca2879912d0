// URLs parsed the way browsers parse them (the WHATWG URL standard), so that an address checked
// here and the address later put on the wire are the same text: callers validate a parsed `Url`
// and send `serialize()` of that same value, never the raw input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaro {

struct Url {
  // Lower-case scheme without the trailing ":".
  std::string scheme;
  // Percent-encoded userinfo.
  std::string username;
  std::string password;
  // The serialized host: a lower-case ASCII domain, a dotted IPv4 address, a bracketed
  // compressed IPv6 address, or a percent-encoded opaque host. Absent ("null host") is not the
  // same as empty ("file:///x" has an empty host, "mailto:x" has none).
  std::optional<std::string> host;
  // Absent when not given or equal to the scheme's default port.
  std::optional<std::uint16_t> port;
  // Either a list of percent-encoded segments or, for URLs such as "mailto:x", one opaque text.
  std::variant<std::vector<std::string>, std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool has_opaque_path() const { return std::holds_alternative<std::string>(path); }
  // ftp, file, http, https, ws, wss.
  bool is_special() const;

  bool operator==(const Url&) const = default;
};

// Runs the basic URL parser on `input` (UTF-8; invalid sequences count as U+FFFD), resolving it
// against `base` when given. Absent when the standard says the input is not a URL.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

// The URL serializer: the text that parses back to the same `Url`.
std::string serialize(const Url& url);

// The getters of the standard's URL API, with the same results a browser shows.
namespace url_api {
std::string href(const Url& url);
std::string protocol(const Url& url);
std::string username(const Url& url);
std::string password(const Url& url);
std::string host(const Url& url);  // hostname plus ":port" when a port is set
std::string hostname(const Url& url);
std::string port(const Url& url);
std::string pathname(const Url& url);
std::string search(const Url& url);
std::string hash(const Url& url);
// "scheme://host[:port]" for http(s), ws(s), ftp and blob URLs wrapping those; "null" otherwise.
std::string origin(const Url& url);
}  // namespace url_api

// The default port of a special scheme; absent for file and for every other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tessaro
