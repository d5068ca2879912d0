// Where a project file's text splits, told to the page with the text so it can parse the file
// in pieces between its other work instead of in one long block. The core holds the bytes while
// it checks and compresses them; one more pass over them finds the pieces. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// The accept header's token of a page that can take an outline with a text answer.
inline constexpr std::string_view kOutlineToken = "outline";

// Whether the accept header's comma-separated tokens name `token`.
bool accepts_token(std::string_view accepted, std::string_view token);

// Pieces are closed at the first element edge once they hold this many bytes: small enough for
// the page to parse one in a few tens of milliseconds, large enough that a project of thousands
// of short interviews still has a short outline.
inline constexpr std::size_t kOutlinePieceBytes = 2 << 20;

// The outline of `text` (valid UTF-8) when it is a JSON object whose one top-level
// "transcripts" key holds an array: offsets in UTF-16 code units, as the page's strings count
// them. The first is just after the array's "[", the last that of its "]", and each between is
// that of the "," that ends one piece and begins the next. Null for any other text: not JSON,
// not an object, a duplicate top-level key, no "transcripts" or one that is no array.
std::optional<std::vector<std::size_t>> transcripts_outline(
    std::string_view text, std::size_t piece_bytes = kOutlinePieceBytes);

// The outline as the answer's header gives it: the offsets in decimal, separated by commas.
std::string outline_header(const std::vector<std::size_t>& outline);

}  // namespace tessaro
