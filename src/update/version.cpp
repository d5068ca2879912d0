#include "update/version.hpp"

#include <algorithm>
#include <limits>

namespace tessaro {

namespace {

constexpr const char* kMalformed = "The update's version number is malformed.";

}  // namespace

Result<VersionNumbers> parse_claimed_version(std::string_view text) {
  VersionNumbers numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || numbers.size() == 4) return fail(kMalformed);
    std::uint64_t value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return fail(kMalformed);
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return fail(kMalformed);
      value = value * 10 + digit;
    }
    numbers.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return numbers;
}

std::string format_version(const VersionNumbers& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(numbers[i]);
  }
  return text;
}

Status require_strictly_newer(const VersionNumbers& claimed, const VersionNumbers& running) {
  const std::size_t length = std::max(claimed.size(), running.size());
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t a = i < claimed.size() ? claimed[i] : 0;
    const std::uint64_t b = i < running.size() ? running[i] : 0;
    if (a > b) return ok();
    if (a < b) {
      return fail("Refusing this update: it is version " + format_version(claimed) +
                  ", which is older than the " + format_version(running) +
                  " you're running. Nothing was downloaded. If you meant to go back to an older "
                  "version, install it by hand.");
    }
  }
  return fail("Refusing this update: it is version " + format_version(claimed) +
              ", which is the version you're already running. Nothing was downloaded.");
}

VersionNumbers running_version() {
  // The build's own version comes from the project version and is always three numbers.
  auto parsed = parse_claimed_version(TESSARO_VERSION);
  VersionNumbers numbers = parsed ? *parsed : VersionNumbers{};
  numbers.resize(3, 0);
  return numbers;
}

}  // namespace tessaro
