// Proof of a speech service key the user typed, before it is saved; nothing is stored.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "net/http_client.hpp"

namespace tessaro {

// The status of listing one transcript with `key`. Failures: "AssemblyAI request failed:
// <error>", "AssemblyAI error (<status line>)".
Status assemblyai_check_key(HttpClient& http, std::string_view key);

}  // namespace tessaro
