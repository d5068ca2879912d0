// The core's side of the page's media requests (tessaro://localhost/__media?path=...): which
// file, which bytes, or why not. Pure apart from opening the checked file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grants/vault.hpp"
#include "platform/media.hpp"

namespace tessaro {

// The path named by a media address's query: exactly one "path" parameter, percent-encoded.
// Null when the query names none, names it twice, carries anything else or cannot be decoded.
std::optional<std::string> media_path_of_query(std::string_view query);

// Answers one media request against the grant store.
platform::MediaResponse answer_media(const Vault& vault, std::string_view query,
                                     std::string_view range_header);

}  // namespace tessaro
