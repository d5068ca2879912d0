// Apple's code-signing tools asked whether a downloaded disk image is the publisher's and the
// announced version. Nothing downloaded is opened before these checks pass.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tessaro {

struct SigningTools {
  std::filesystem::path codesign;
  std::filesystem::path spctl;
  std::string team_identifier;
};

// The system's tools and the publisher's team (test builds may point at stand-ins).
SigningTools default_signing_tools();

// The requirement texts handed to codesign after "-R".
std::string publisher_requirement(std::string_view team_identifier);
std::string version_requirement(std::string_view version);

// Signed by the publisher's team and accepted by Gatekeeper.
Status verify_dmg_authenticity(const SigningTools& tools, const std::filesystem::path& dmg);

// Code-signed with the identifier of exactly this version.
Status verify_dmg_is_claimed_version(const SigningTools& tools, const std::filesystem::path& dmg,
                                     std::string_view version);

}  // namespace tessaro
