// Build settings of the self-update: where updates come from and who must have signed them.
// The context prefix is shared with the publisher's signing tool (tools/sign-manifest), which
// includes this header; everything here is public information.
#pragma once

#include <string>
#include <string_view>

#ifdef TESSARO_TESTING
#include <cstdlib>
#endif

namespace tessaro::update_settings {

// The one host that serves the manifest and the disk images, always over https.
inline constexpr std::string_view kUpdateHost = "updates.corvale.com";

// Where the manifest lives on the update host.
inline constexpr std::string_view kManifestPath = "/tessaro/updates/latest.json";

// The publisher's Ed25519 public key, standard base64 of 32 bytes. Replace it with the public
// half printed by `sign-manifest keygen` for the key the releases are signed with.
inline constexpr std::string_view kPublicKeyBase64 = "/trhDcRn5utEoTUVRQqo56CWK7OFfM6v7y/lroZED/k=";
static_assert(kPublicKeyBase64.size() == 44);

// Marks a signed text as an update manifest of this application, so that a signature the
// publisher made for anything else can never be replayed as one.
inline constexpr std::string_view kContextPrefix = "Tessaro signed update manifest\n";
static_assert(kContextPrefix.size() == 31 && kContextPrefix.back() == '\n');

// The publisher's Apple Developer team identifier, required of the disk image's signature.
inline constexpr std::string_view kTeamIdentifier = "CORVALE000";
static_assert(kTeamIdentifier.size() == 10);

// Apple's code-signing tools.
inline constexpr std::string_view kCodesignPath = "/usr/bin/codesign";
inline constexpr std::string_view kSpctlPath = "/usr/sbin/spctl";

namespace detail {
#ifdef TESSARO_TESTING
inline std::string from_environment(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}
#else
inline std::string from_environment(const char*, std::string_view fallback) {
  return std::string(fallback);
}
#endif
}  // namespace detail

// The key manifests are checked against. Test builds may replace it with a throw-away key
// (TESSARO_TEST_UPDATE_PUBLIC_KEY); a release build always uses the built-in one.
inline std::string update_public_key_base64() {
  return detail::from_environment("TESSARO_TEST_UPDATE_PUBLIC_KEY", kPublicKeyBase64);
}

// Test builds run stand-in scripts instead (TESSARO_TEST_CODESIGN, TESSARO_TEST_SPCTL).
inline std::string codesign_path() {
  return detail::from_environment("TESSARO_TEST_CODESIGN", kCodesignPath);
}
inline std::string spctl_path() {
  return detail::from_environment("TESSARO_TEST_SPCTL", kSpctlPath);
}

}  // namespace tessaro::update_settings
