// A seeded random driver for the bounded JSON reader: random documents, some nested past the
// limit, then mutated byte by byte. It must never crash, must accept exactly what the library's
// own parser accepts within the depth limit, build the same value, and otherwise name why.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <string>

#include "base/json_read.hpp"
#include "base/utf8.hpp"
#include "fuzz/mutation.hpp"

namespace tessaro {
namespace {

constexpr std::uint64_t kSeed = 0x15D3E7;

// Mostly the characters that steer the parser, brackets included inside strings.
constexpr std::string_view kInteresting = "[]{}\":,\\ 0123456789-+.eEtrufalsn\"[{\x01\xC3\xA9\xFF";

// A random value whose deepest branch (the spine) reaches `target` levels exactly; the other
// branches end sooner or later at random.
std::string random_value(std::mt19937_64& rng, int depth, int target, bool spine) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> count(0, 3);
  int k = kind(rng);
  if (spine && depth < target) k = 5 + k % 5;                    // a container, to go on down
  if (depth >= target) k %= 5;                                   // a scalar: deep enough
  if (!spine && (depth + 3 > target || depth % 2 == 1)) k %= 5;  // side branches stay short
  switch (k) {
    case 0:
      return "null";
    case 1:
      return count(rng) % 2 ? "true" : "false";
    case 2:
      return std::to_string(static_cast<long long>(rng() % 2000) - 1000) +
             (count(rng) == 0 ? ".5e3" : "");
    case 3:
      return "\"a[b{\\\"]}\"";
    case 4:
      return "\"\\u00e9 " + std::to_string(rng() % 100) + "\"";
    default: {
      const bool array = k < 8;
      const int n = std::max(spine ? 1 : 0, count(rng));
      std::uniform_int_distribution<int> which(0, std::max(n - 1, 0));
      const int spine_child = spine ? which(rng) : -1;
      std::string out = array ? "[" : "{";
      for (int i = 0; i < n; ++i) {
        if (i > 0) out += ",";
        if (!array) out += "\"k" + std::to_string(i) + "\":";
        out += random_value(rng, depth + 1, target, i == spine_child);
      }
      return out + (array ? "]" : "}");
    }
  }
}

constexpr fuzz::MutationRules kMutation{
    .fewest_edits = 0, .most_edits = 3, .alphabet = kInteresting};

// How far brackets nest in a text the library accepted, strings skipped. Counted in the text,
// not the value: of two equal keys the value keeps only the last.
std::size_t text_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

struct Tally {
  int accepted = 0;
  int too_deep = 0;
  int malformed = 0;
  int wrong = 0;
};

void check(const std::string& text, Tally& tally) {
  const auto bounded = parse_json_bounded(text);
  std::string library_error;
  Json library;
  try {
    library = Json::parse(text);
  } catch (const std::exception& e) {
    library_error = lossy_utf8(e.what());
  }
  std::string problem;
  if (!library_error.empty()) {
    ++tally.malformed;
    // Refused either way; deep nesting may be found before the syntax error further on.
    if (bounded) {
      problem = "accepted what the library refuses";
    } else if (bounded.error() != library_error &&
               bounded.error() != "nesting deeper than 64 levels") {
      problem = "another message: " + bounded.error() + " / " + library_error;
    }
  } else if (text_depth(text) > kJsonMaxDepth) {
    ++tally.too_deep;
    if (bounded) {
      problem = "accepted nesting past the limit";
    } else if (bounded.error() != "nesting deeper than 64 levels") {
      problem = "another message: " + bounded.error();
    }
  } else {
    ++tally.accepted;
    if (!bounded) {
      problem = "refused: " + bounded.error();
    } else if (*bounded != library || bounded->dump() != library.dump()) {
      problem = "built another value";
    }
  }
  if (!problem.empty()) {
    ADD_FAILURE() << problem << "\n  input: " << ::testing::PrintToString(text.substr(0, 300));
    ++tally.wrong;
  }
}

TEST(JsonReadFuzz, AgreesWithTheLibraryWithinTheLimit) {
  std::mt19937_64 rng(kSeed);
  std::uniform_int_distribution<int> target(0, 90);
  Tally tally;
  for (int i = 0; i < 10000 && tally.wrong < 10; ++i) {
    const std::string text = fuzz::mutate(random_value(rng, 0, target(rng), true), rng, kMutation);
    check(text, tally);
  }
  EXPECT_EQ(tally.wrong, 0);
  // The driver is only worth something while it reaches every outcome often.
  EXPECT_GT(tally.accepted, 2000);
  EXPECT_GT(tally.too_deep, 500);
  EXPECT_GT(tally.malformed, 2000);
  std::cout << "[json-fuzz] accepted " << tally.accepted << ", too deep " << tally.too_deep
            << ", malformed " << tally.malformed << " of 10000\n";
}

}  // namespace
}  // namespace tessaro
