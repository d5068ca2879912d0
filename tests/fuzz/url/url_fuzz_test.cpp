// A seeded random driver for the URL parser: random bytes and mutated real-world inputs must
// never crash it, and whatever it accepts must serialize to text that parses back to the very
// same URL (what we validate is what we send).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "fuzz/mutation.hpp"
#include "net/url.hpp"

namespace tessaro {
namespace {

constexpr std::uint64_t kSeed = 0x7E55A40;

std::vector<std::string> corpus_inputs(std::vector<Url>& bases) {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/url/urltestdata.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> inputs;
  for (const Json& test : Json::parse(text.str())) {
    if (!test.is_object()) continue;
    inputs.push_back(test.at("input").get<std::string>());
    if (test.at("base").is_string()) {
      if (auto base = parse_url(test.at("base").get<std::string>())) bases.push_back(*base);
    }
  }
  return inputs;
}

// Characters that steer the state machine, so random strings reach deep states often.
constexpr std::string_view kInteresting =
    ":/\\?#@[]%.0123456789abcdefxXABCF|^ \t\n\r\x01\x7f"
    "\xC3\xA9\xEF\xBC\xA1\xE3\x80\x82";

std::string random_bytes(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, kInteresting.size() - 1);
  static constexpr std::string_view kPrefixes[] = {
      "", "http://", "https://", "file:", "sc:", "sc://", "ws:", "//", "/"};
  std::uniform_int_distribution<std::size_t> prefix(0, std::size(kPrefixes) - 1);
  std::string s(kPrefixes[prefix(rng)]);
  for (int i = length(rng); i > 0; --i) {
    s.push_back(coin(rng) == 0 ? static_cast<char>(byte(rng)) : kInteresting[pick(rng)]);
  }
  return s;
}

constexpr fuzz::MutationRules kMutation{
    .fewest_edits = 1, .most_edits = 4, .alphabet = kInteresting, .repeats = true};

struct Tally {
  int accepted = 0;
  int unstable = 0;
};

// Parses one input and records a test failure when its URL is not stable.
void check_round_trip(const std::string& input, const Url* base, Tally& tally) {
  const auto url = parse_url(input, base);
  if (!url) return;
  ++tally.accepted;
  const std::string href = serialize(*url);
  // Exercise every getter; they must not throw or crash on anything the parser builds.
  const std::string shown = url_api::protocol(*url) + url_api::host(*url) +
                            url_api::pathname(*url) + url_api::search(*url) + url_api::hash(*url) +
                            url_api::origin(*url) + url_api::port(*url);
  (void)shown;
  const auto again = parse_url(href);
  if (!again || !(*again == *url) || serialize(*again) != href) {
    ADD_FAILURE() << "unstable URL\n  input: " << ::testing::PrintToString(input)
                  << "\n  href:  " << ::testing::PrintToString(href) << "\n  again: "
                  << (again ? ::testing::PrintToString(serialize(*again)) : "(refused)");
    ++tally.unstable;
  }
}

TEST(UrlFuzz, RandomBytesParseToStableUrls) {
  std::mt19937_64 rng(kSeed);
  std::vector<Url> bases;
  corpus_inputs(bases);
  ASSERT_FALSE(bases.empty());
  std::uniform_int_distribution<std::size_t> pick_base(0, bases.size());
  Tally tally;
  for (int i = 0; i < 20000 && tally.unstable < 10; ++i) {
    const std::string input = random_bytes(rng);
    const std::size_t b = pick_base(rng);
    check_round_trip(input, b < bases.size() ? &bases[b] : nullptr, tally);
  }
  EXPECT_EQ(tally.unstable, 0);
  // The driver is only worth something while many of its inputs are URLs.
  EXPECT_GT(tally.accepted, 5000);
  std::cout << "[url-fuzz] accepted " << tally.accepted << " of 20000\n";
}

TEST(UrlFuzz, MutatedTestInputsParseToStableUrls) {
  std::mt19937_64 rng(kSeed + 1);
  std::vector<Url> bases;
  const std::vector<std::string> inputs = corpus_inputs(bases);
  ASSERT_FALSE(inputs.empty());
  std::uniform_int_distribution<std::size_t> pick_input(0, inputs.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_base(0, bases.size());
  Tally tally;
  for (int i = 0; i < 20000 && tally.unstable < 10; ++i) {
    const std::string input = fuzz::mutate(inputs[pick_input(rng)], rng, kMutation);
    const std::size_t b = pick_base(rng);
    check_round_trip(input, b < bases.size() ? &bases[b] : nullptr, tally);
  }
  EXPECT_EQ(tally.unstable, 0);
  // The driver is only worth something while many of its inputs are URLs.
  EXPECT_GT(tally.accepted, 5000);
  std::cout << "[url-fuzz] accepted " << tally.accepted << " of 20000\n";
}

}  // namespace
}  // namespace tessaro
