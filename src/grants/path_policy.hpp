// What may be granted and what a granted project makes reachable: the tests that need no store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "grants/folder_rules.hpp"

namespace tessaro {

inline constexpr std::string_view kOutsideHomeMessage =
    "Access denied: path is outside the home directory";
inline constexpr std::string_view kReadOnlyMessage =
    "Tessaro opened this file to read it, not to change it. Use Save to choose a different "
    "destination.";
inline constexpr std::string_view kValidationFailedPrefix = "Path validation failed: ";
inline constexpr std::string_view kNoFilenameMessage = "Path validation failed: no filename";
inline constexpr std::string_view kNoAncestorMessage =
    "Path validation failed: no existing ancestor directory";
inline constexpr std::string_view kInvalidFilenameMessage = "Access denied: invalid filename";
inline constexpr std::string_view kInvalidPathMessage = "Access denied: invalid path";
inline constexpr std::string_view kNulByteText = "file name contained an unexpected NUL byte";

// The refusal every unreachable path gets.
std::string denied();

// The path made absolute with every link, "." and ".." resolved; the message is the system's
// error text when the path does not exist or cannot be reached.
Result<std::filesystem::path> resolve_path(const std::filesystem::path& path);

// The resolved path; else the resolved parent joined with the last name; else the path as given.
std::filesystem::path resolve_maybe_missing(const std::filesystem::path& path);

// One of the user's broad folders (Documents, Downloads, ...): listable, never granted whole.
bool is_top_level_user_folder(const std::filesystem::path& path, const FolderRules& rules);

// A folder that is listed but never granted with everything below it: a user folder of home,
// a mount folder of volumes, or a volume's root.
bool is_listing_only_folder(const std::filesystem::path& path, const FolderRules& rules);

// Whether a folder is, or lies inside, a folder where settings live.
bool is_private_folder(const std::filesystem::path& path, const FolderRules& rules);

// Whether a picked folder may be granted with everything below it.
bool tree_grant_allowed(const std::filesystem::path& path, const FolderRules& rules);

// "<parent>/<file stem>." as text: the prefix of the backups of a project file.
std::optional<std::string> backup_stem(const std::filesystem::path& path);

// Whether `path` is a backup name "<stem><timestamp>.<kind>.tessaro.bak".
bool stem_allows(std::string_view stem, const std::filesystem::path& path);

// YYYY-MM-DDTHH-MM-SS with digits where the letters stand (values are not range-checked).
bool is_backup_timestamp(std::string_view text);

}  // namespace tessaro
