// Version numbers of releases: reading the text a manifest claims, writing it back, and the
// rule that only a strictly newer release is ever offered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace tessaro {

using VersionNumbers = std::vector<std::uint64_t>;

// 1 to 4 groups of ASCII digits separated by "."; each group must fit 64 bits. Leading zeros
// are allowed ("1.02" is 1 and 2).
Result<VersionNumbers> parse_claimed_version(std::string_view text);

// The numbers in decimal joined with ".".
std::string format_version(const VersionNumbers& numbers);

// Compares position by position, a missing position counting 0; refuses equal and older.
Status require_strictly_newer(const VersionNumbers& claimed, const VersionNumbers& running);

// The version of this build (major, minor, patch).
VersionNumbers running_version();

}  // namespace tessaro
