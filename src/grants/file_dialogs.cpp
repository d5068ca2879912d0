/*
 * Turns the page's JSON options into a dialog and the user's answer into grants. pick_open and
 * pick_save take the same path: parse_pick_opts checks the options, dialog_builder makes the
 * request, the dialog is shown, and grant_capable is called on a picked path before its text goes
 * back as JSON. Bad options therefore fail before a dialog appears. A cancel is a null result,
 * while a dialog that closed without an answer is an error.
 */
#include "grants/file_dialogs.hpp"

#include <filesystem>
#include <system_error>

#include "grants/path_parts.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kClosedMessage = "The file dialog closed unexpectedly";

// The type text brings its own article: "title" with "a string" ends in "must be a string".
std::string bad_member(const std::string& name, const char* type) {
  return "Invalid dialog options: `" + name + "` must be " + type;
}

// A member that is missing or null keeps its default.
const Json* member(const Json& object, const char* name) {
  // The result points into the given object, so it must not outlive it.
  const auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A missing, null or mistyped member leaves out untouched, so the default already in it survives.
Status read_bool(const Json& opts, const char* name, bool& out) {
  const Json* value = member(opts, name);
  if (!value) return ok();
  if (!value->is_boolean()) return fail(bad_member(name, "a boolean"));
  out = value->get<bool>();
  return ok();
}

Status read_string(const Json& opts, const char* name, std::optional<std::string>& out) {
  const Json* value = member(opts, name);
  if (!value) return ok();
  if (!value->is_string()) return fail(bad_member(name, "a string"));
  out = value->get<std::string>();
  return ok();
}

// Unlike the top-level options, both members are required here: a null or missing name fails with
// the same message as a mistyped one. An empty extensions array passes.
Result<FilterSpec> read_filter(const Json& f) {
  if (!f.is_object()) return fail(bad_member("filters", "an array of objects"));
  const Json* name = member(f, "name");
  const Json* exts = member(f, "extensions");
  if (!name || !name->is_string()) return fail(bad_member("filters[].name", "a string"));
  if (!exts || !exts->is_array()) {
    return fail(bad_member("filters[].extensions", "an array of strings"));
  }
  FilterSpec spec{name->get<std::string>(), {}};
  for (const Json& e : *exts) {
    if (!e.is_string()) return fail(bad_member("filters[].extensions", "an array of strings"));
    spec.extensions.push_back(e.get<std::string>());
  }
  return spec;
}

// With the error_code overload, a path that is missing or cannot be examined counts as no folder
// instead of throwing.
bool is_existing_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

Result<PickOpts> parse_pick_opts(const Json& opts) {
  PickOpts out;
  if (opts.is_null()) return out;
  if (!opts.is_object()) return fail(bad_member("opts", "an object"));
  // All of these reads run, in the order written, before the loop looks at the first result. With
  // several mistyped members the error names the one listed first, so title comes before multiple;
  // filters are looked at only once these have passed.
  for (Status s : {read_string(opts, "title", out.title), read_bool(opts, "multiple", out.multiple),
                   read_bool(opts, "directory", out.directory),
                   read_string(opts, "defaultPath", out.default_path),
                   read_bool(opts, "readOnly", out.read_only)}) {
    if (!s) return fail(s.error());
  }
  if (const Json* filters = member(opts, "filters")) {
    if (!filters->is_array()) return fail(bad_member("filters", "an array"));
    for (const Json& f : *filters) {
      auto spec = read_filter(f);
      if (!spec) return fail(spec.error());
      out.filters.push_back(std::move(*spec));
    }
  }
  return out;
}

platform::DialogRequest dialog_builder(const PickOpts& opts, platform::DialogRequest::Kind kind) {
  platform::DialogRequest request;
  request.kind = kind;
  request.title = opts.title;
  for (const FilterSpec& f : opts.filters) request.filters.push_back({f.name, f.extensions});
  if (opts.default_path) {
    const fs::path path{*opts.default_path};
    // An existing folder is opened itself, with no preset name. For /home/u/new.txt, where only
    // /home/u exists, the dialog starts in /home/u and offers new.txt.
    if (is_existing_folder(path)) {
      request.start_folder = path;
    } else {
      const auto parent = parent_of(path);
      if (parent && is_existing_folder(*parent)) request.start_folder = *parent;
      // The name is offered even when its folder is gone.
      if (auto name = last_name(path)) request.preset_name = lossy_utf8(*name);
    }
  }
  return request;
}

Result<Json> pick_open(Vault& vault, platform::Dialogs& dialogs, const Json& opts_json) {
  auto opts = parse_pick_opts(opts_json);
  if (!opts) return fail(opts.error());
  // Read-only describes files; a folder picked "read-only" is granted as any folder.
  const bool read_only = opts->read_only && !opts->directory;
  platform::DialogRequest request =
      dialog_builder(*opts, opts->directory ? platform::DialogRequest::Kind::open_folders
                                            : platform::DialogRequest::Kind::open_files);
  request.multiple = opts->multiple;

  const platform::DialogAnswer answer = dialogs.show(request);
  if (answer.outcome == platform::DialogAnswer::Outcome::cancelled) return Json(nullptr);
  if (answer.outcome == platform::DialogAnswer::Outcome::closed_without_answer) {
    return fail(kClosedMessage);
  }

  Json texts = Json::array();
  // A path's text is added only after its grant succeeded, and the first unusable or refused entry
  // turns the whole answer into an error.
  for (const platform::PickedEntry& entry : answer.entries) {
    if (!entry.path) return fail("Unusable path: " + entry.error);
    const bool is_folder = !read_only && opts->directory;
    if (auto granted = grant_capable(vault, *entry.path, is_folder, read_only); !granted) {
      return fail(granted.error());
    }
    texts.push_back(path_text(*entry.path));
  }
  // With multiple the page gets an array even for one path or none; without it, the bare first
  // path, or null as after a cancel.
  if (opts->multiple) return texts;
  if (texts.empty()) return Json(nullptr);
  return texts.front();
}

// The multiple, directory and readOnly options are still type-checked by the parser but have no
// effect here: one path is granted, as a file and not read-only.
Result<Json> pick_save(Vault& vault, platform::Dialogs& dialogs, const Json& opts_json) {
  auto opts = parse_pick_opts(opts_json);
  if (!opts) return fail(opts.error());
  const platform::DialogRequest request =
      dialog_builder(*opts, platform::DialogRequest::Kind::save);

  const platform::DialogAnswer answer = dialogs.show(request);
  if (answer.outcome == platform::DialogAnswer::Outcome::cancelled) return Json(nullptr);
  if (answer.outcome == platform::DialogAnswer::Outcome::closed_without_answer) {
    return fail(kClosedMessage);
  }
  if (answer.entries.empty()) return Json(nullptr);
  const platform::PickedEntry& entry = answer.entries.front();
  if (!entry.path) return fail("Unusable path: " + entry.error);
  const fs::path& chosen = *entry.path;
  if (auto granted = grant_capable(vault, chosen, false, false); !granted) {
    return fail(granted.error());
  }
  return Json(path_text(chosen));
}

}  // namespace tessaro
