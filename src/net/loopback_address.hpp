// The addresses of servers on the editor's own machine (a language model, a speech model). They
// are reached over plain HTTP, so only the loopback forms are taken: anything else would send
// transcripts unencrypted across a network.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "net/url.hpp"

namespace tessaro {

// True for the hosts "127.0.0.1", "localhost" and "[::1]" as the URL parser serializes them
// (so "http://127.1" and "http://[0:0::1]" count, "0.0.0.0" and "127.0.0.2" do not).
bool is_loopback_host(const Url& url);

// `text` parsed as the base address of a local server: http, a loopback host, any port, an
// optional path prefix such as "/v1"; no user name or password, query or fragment. The error is
// the message the user sees. Callers send addresses built from the returned value, never `text`.
Result<Url> local_service_address(std::string_view text);

// `base` with `tail` ("/chat/completions") appended to its path prefix; a base without a
// prefix gets the usual "/v1" of OpenAI-compatible servers first.
std::string local_endpoint(const Url& base, std::string_view tail);

}  // namespace tessaro
