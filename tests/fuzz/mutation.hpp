// Seeded mutation of a fuzz driver's inputs: a few random edits of one string, drawn from the
// driver's own alphabet of characters that steer the parser under test. The draws are made in a
// fixed order, so a seed always yields the same inputs.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace tessaro::fuzz {

struct MutationRules {
  // How many edits one mutation makes, drawn evenly from this range.
  int fewest_edits = 0;
  int most_edits = 3;
  // The characters an insertion or a replacement puts in.
  std::string_view alphabet;
  // Also repeats a short run of the input in place, which grows separators and escapes.
  bool repeats = false;
};

inline std::string mutate(std::string s, std::mt19937_64& rng, const MutationRules& rules) {
  std::uniform_int_distribution<int> edits(rules.fewest_edits, rules.most_edits);
  std::uniform_int_distribution<int> kind(0, rules.repeats ? 3 : 2);
  std::uniform_int_distribution<std::size_t> pick(0, rules.alphabet.size() - 1);
  for (int e = edits(rng); e > 0; --e) {
    std::uniform_int_distribution<std::size_t> at(0, s.size());
    const std::size_t i = at(rng);
    switch (kind(rng)) {
      case 0:
        s.insert(i, 1, rules.alphabet[pick(rng)]);
        break;
      case 1:
        if (i < s.size()) s.erase(i, 1);
        break;
      case 2:
        if (i < s.size()) s[i] = rules.alphabet[pick(rng)];
        break;
      default:
        if (i < s.size()) s.insert(i, s.substr(i, 1 + i % 5));
        break;
    }
  }
  return s;
}

}  // namespace tessaro::fuzz
