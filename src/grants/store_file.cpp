/*
 * Turns the grant store into JSON text and back, and rebuilds derived grants for older layouts.
 * Parsing fills a fresh Store key by key and stops at the first bad value, so the caller gets a
 * complete store or an error. Serializing checks the strings and paths for valid UTF-8 before it
 * builds the document. Migration changes the Store in place and touches no file, so its result
 * lasts only once it has been serialized and written.
 */
#include "grants/store_file.hpp"

#include <limits>
#include <vector>

#include "base/json.hpp"
#include "base/json_read.hpp"
#include "grants/grant_rules.hpp"
#include "grants/path_parts.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Hands over each string as it is met, so items before a bad one have already been added;
// parse_store then returns the error and discards its half-filled store.
Status read_strings(const Json& value, const char* key, auto&& add) {
  if (!value.is_array()) return fail(std::string("`") + key + "` is not an array");
  for (const Json& item : value) {
    if (!item.is_string()) return fail(std::string("`") + key + "` holds a non-string");
    add(item.get_ref<const std::string&>());
  }
  return ok();
}

}  // namespace

Result<Store> parse_store(std::string_view text) {
  // The ordinary parser would silently keep the last of two equal keys.
  auto parsed = parse_json_bounded(text, {.unique_keys = true});
  if (!parsed) return fail(std::move(parsed.error()));
  const Json& root = *parsed;
  if (!root.is_object()) return fail("not a JSON object");

  Store store;
  for (const auto& [key, value] : root.items()) {
    Status read = ok();
    auto into_paths = [&](PathSet& set) {
      return read_strings(value, key.c_str(),
                          [&](const std::string& s) { set.insert(fs::path(s)); });
    };
    auto into_strings = [&](StringSet& set) {
      return read_strings(value, key.c_str(), [&](const std::string& s) { set.insert(s); });
    };
    // The projects go into a vector, which keeps their order and repeats; the sets filled below
    // merge equal entries.
    if (key == "projects") {
      read = read_strings(value, "projects",
                          [&](const std::string& s) { store.projects.push_back(s); });
    } else if (key == "trees") {
      read = into_paths(store.trees);
    } else if (key == "shallow") {
      read = into_paths(store.shallow);
    } else if (key == "files") {
      read = into_paths(store.files);
    } else if (key == "stems") {
      read = into_strings(store.stems);
    } else if (key == "read_only") {
      read = into_paths(store.read_only);
    } else if (key == "read_only_stems") {
      read = into_strings(store.read_only_stems);
    } else if (key == "has_keys") {
      if (!value.is_boolean()) return fail("`has_keys` is not a boolean");
      store.has_keys = value.get<bool>();
    } else if (key == "version") {
      // Negative and fractional numbers are refused, and so is 4294967296, which the cast below
      // would turn into 0. Without this key the version stays 0, the value for which migrate_store
      // also clears the trees.
      if (!value.is_number_unsigned() ||
          value.get<Json::number_unsigned_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return fail("`version` is not an unsigned 32-bit integer");
      }
      store.version = static_cast<std::uint32_t>(value.get<Json::number_unsigned_t>());
    }
    if (!read) return fail(read.error());
  }
  return store;
}

Result<std::string> serialize_store(const Store& store) {
  auto paths = [&](const PathSet& set) -> Result<Json> {
    Json out = Json::array();
    for (const fs::path& p : set) {
      if (!is_valid_utf8(p.native())) return fail("path contains invalid UTF-8 characters");
      out.push_back(p.native());
    }
    return out;
  };
  auto strings = [](const auto& list) {
    Json out = Json::array();
    for (const std::string& s : list) out.push_back(s);
    return out;
  };
  // Checked up front because dump throws on invalid UTF-8; this way the caller gets the same
  // message as for a bad path.
  for (const std::string& s : store.projects) {
    if (!is_valid_utf8(s)) return fail("path contains invalid UTF-8 characters");
  }
  for (const StringSet* set : {&store.stems, &store.read_only_stems}) {
    for (const std::string& s : *set) {
      if (!is_valid_utf8(s)) return fail("path contains invalid UTF-8 characters");
    }
  }
  auto trees = paths(store.trees);
  auto shallow = paths(store.shallow);
  auto files = paths(store.files);
  auto read_only = paths(store.read_only);
  // All four must have succeeded before their values are moved out below.
  for (const auto* r : {&trees, &shallow, &files, &read_only}) {
    if (!*r) return fail(r->error());
  }
  Json doc = Json::object();
  doc["projects"] = strings(store.projects);
  doc["trees"] = std::move(*trees);
  doc["shallow"] = std::move(*shallow);
  doc["files"] = std::move(*files);
  doc["stems"] = strings(store.stems);
  doc["read_only"] = std::move(*read_only);
  doc["read_only_stems"] = strings(store.read_only_stems);
  doc["has_keys"] = store.has_keys;
  doc["version"] = store.version;
  try {
    return doc.dump(2);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

void migrate_store(Store& store, const FolderRules& rules) {
  // Older layouts granted more than the current rules allow; their derived grants are dropped
  // and rebuilt from the recent projects.
  if (store.version == 0) store.trees.clear();
  // Unlike the trees, the stems are cleared whatever the version, since this function does not
  // itself test whether migration is due.
  store.stems.clear();
  store.read_only_stems.clear();
  // Must come before the projects are granted again, or it could erase a shallow grant which that
  // step had just added.
  for (const fs::path& file : store.read_only) {
    if (auto parent = parent_of(file)) store.shallow.erase(*parent);
  }
  for (const std::string& project : store.projects) {
    grant_store(store, fs::path(project), false, rules, false);
  }
  store.version = kStoreVersion;
}

}  // namespace tessaro
