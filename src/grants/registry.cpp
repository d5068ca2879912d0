/*
 * Keeps the recent projects as the text they were given in, while grants are checked and withdrawn
 * by resolved path. Adding needs an existing grant and creates none; removing also takes away
 * grants. Each change is made and saved inside one with_store call.
 */
#include "grants/registry.hpp"

#include <algorithm>
#include <filesystem>

#include "grants/path_parts.hpp"
#include "grants/path_policy.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// A folder stays if at least one project lies in it; with no projects left, every folder is
// dropped.
void keep_folders_holding(PathSet& folders, const std::vector<fs::path>& projects) {
  std::erase_if(folders, [&](const fs::path& folder) {
    return std::none_of(projects.begin(), projects.end(),
                        [&](const fs::path& p) { return path_starts_with(p, folder); });
  });
}

}  // namespace

std::vector<std::string> registry_list(const Vault& vault) {
  return vault.with_store([](const Store& store) { return store.projects; });
}

Status registry_add(Vault& vault, std::string_view path) {
  const std::string text(path);
  const fs::path resolved = resolve_maybe_missing(fs::path(text));
  if (!vault.permits(resolved)) return fail(denied());
  return vault.with_store([&](Store& store) {
    // Compared as exact text, so another spelling of a listed path is added as a separate entry.
    if (std::find(store.projects.begin(), store.projects.end(), text) == store.projects.end()) {
      store.projects.push_back(text);
    }
    return save_store(vault, store);
  });
}

Status registry_remove(Vault& vault, std::string_view path) {
  const std::string text(path);
  const fs::path resolved = resolve_maybe_missing(fs::path(text));
  const auto stem = backup_stem(resolved);
  return vault.with_store([&](Store& store) {
    std::erase(store.projects, text);
    // Collected after the erase, or the removed project would keep its own folders alive. The
    // paths are resolved because a project listed through a link would not appear to lie in its
    // granted folder.
    std::vector<fs::path> remaining;
    remaining.reserve(store.projects.size());
    for (const std::string& p : store.projects) {
      remaining.push_back(resolve_maybe_missing(fs::path(p)));
    }
    store.files.erase(resolved);
    store.read_only.erase(resolved);
    if (stem) {
      store.stems.erase(*stem);
      store.read_only_stems.erase(*stem);
    }
    keep_folders_holding(store.trees, remaining);
    keep_folders_holding(store.shallow, remaining);
    return save_store(vault, store);
  });
}

}  // namespace tessaro
