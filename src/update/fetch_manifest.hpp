// Asks the update host whether there is a newer release.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "net/http_client.hpp"
#include "update/manifest.hpp"
#include "update/version.hpp"

namespace tessaro {

// The verified manifest when it announces a version strictly newer than `running`; nothing
// when it does not. The manifest is checked against `public_key_base64`.
Result<std::optional<UpdateManifest>> fetch_update_manifest(HttpClient& http,
                                                            const VersionNumbers& running,
                                                            std::string_view public_key_base64);

// The same against the build's update key.
Result<std::optional<UpdateManifest>> fetch_update_manifest(HttpClient& http,
                                                            const VersionNumbers& running);

}  // namespace tessaro
