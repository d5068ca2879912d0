// What the home list shows of a project file, read by streaming through its text once: the
// transcripts' words and everything else below the top level are passed over without being
// built, so listing a project of a hundred interview hours costs no copy of it in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

// Refusals of a file that is read but holds no project. The page's reader gives the same
// verdicts: text that is not JSON (or nests past the bound of `parse_json_bounded`), or JSON
// whose top is not an object.
inline constexpr std::string_view kSummaryNotJsonPrefix = "The project file does not parse: ";
inline constexpr std::string_view kSummaryNotAProject = "The project file does not hold a project";
inline constexpr std::string_view kSummaryNotUtf8 =
    "Failed to read file: stream did not contain valid UTF-8";

// The next bytes of the file (empty at its end), or the read's failure as the user's message.
using ReadChunk = std::function<Result<std::string_view>()>;

// The summary of the text `next` gives, as the page receives it:
//   {id, name, projectMode, createdAt, updatedAt, description, transcripts, narratives}
// each the top-level member's own value when it has the type the page reads (strings; the
// counts of the `transcripts` and `narratives` arrays; the first line of `context.description`),
// else null, plus
// `localOnly` when `settings` is an object holding it (a scalar as it is, an object or array
// as an empty one of its kind). Where a key is repeated the last one counts, as in the page.
// Nullopt for a text of white space only (the page passes over such a file). A read failure
// or text that is not UTF-8 is refused with its read message even when the text is also not
// JSON, as a whole read refuses it first.
Result<std::optional<Json>> summarize_project(const ReadChunk& next);

// The same over text in memory.
Result<std::optional<Json>> summarize_project_text(std::string_view text);

}  // namespace tessaro
