// The home list's summary of one registered project file, through the same grant checks, size
// limits and refusals as reading its whole text (`read_text_file`), from the cache when the
// file is the one summarized before.
#pragma once

#include <optional>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "grants/summary_cache.hpp"
#include "grants/vault.hpp"

namespace tessaro {

// The summary (`summarize_project`), nullopt for a blank file, or the refusal in the words of a
// whole read (then of the summary's own refusals when the text holds no project).
Result<std::optional<Json>> read_project_summary(const Vault& vault, std::string_view path,
                                                 SummaryCache& cache);

}  // namespace tessaro
