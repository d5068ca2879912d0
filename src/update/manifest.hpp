// The signed update manifest: what it holds, how its signature and values are checked, and the
// checks of single values that the download reuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

struct UpdateManifest {
  std::string version;
  std::string sha256;  // as signed (either letter case)
  std::string url;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
};

// The answer object of the page: version, sha256, url, then pub_date and notes when present.
Json manifest_to_json(const UpdateManifest& manifest);

// The digest in lower case, when it is exactly 64 hexadecimal digits.
Result<std::string> normalize_sha256(std::string_view text);

// Parses `text` as a WHATWG URL that must be https on the update host, and answers its
// serialisation: the address that is then requested is the one that was checked.
Result<std::string> parse_update_url(std::string_view text);
Status validate_update_url(std::string_view text);

// Checks a manifest document against the given public key (standard base64) and answers the
// signed manifest. The first failing check decides the message.
Result<UpdateManifest> verify_signed_manifest(std::string_view document,
                                              std::string_view public_key_base64);

// The same, against the build's update key.
Result<UpdateManifest> verify_signed_manifest(std::string_view document);

}  // namespace tessaro
