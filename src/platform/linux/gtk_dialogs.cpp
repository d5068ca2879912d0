/*
 * Shows GTK file choosers on behalf of worker threads that block until the user answers. show()
 * registers a Pending record, queues open_on_ui_thread on the main context and waits on a future;
 * on_response or close_all later fulfils the matching promise on the GTK thread. The set of
 * pending records and the closed flag share one mutex, so shutdown cannot miss a dialog. In
 * testing builds a script file can supply the answers without opening a chooser.
 */
#include "platform/linux/gtk_dialogs.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "base/json.hpp"
#include "base/json_read.hpp"

namespace tessaro::platform {
namespace {

// GTK 3 filters match case-sensitively; "mov" must also find "CLIP.MOV".
std::string case_insensitive_glob(const std::string& extension) {
  std::string out = "*.";
  // Letters become two-character classes and glob metacharacters are bracketed to match literally:
  // "mp4" gives "*.[mM][pP]4". The loop variable is unsigned because isalpha and its kin are
  // undefined for negative char values.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      out += '[';
      out += static_cast<char>(c);
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// One dialog from request to answer. show() allocates it, but once it is queued the GTK thread
// frees it: on_response after an answer, close_all for an open dialog, or open_on_ui_thread when
// it was closed before opening. A null native means the chooser has not been created yet.
struct GtkDialogs::Pending {
  GtkDialogs* owner = nullptr;
  DialogRequest request;
  GtkWindow* parent = nullptr;
  std::promise<DialogAnswer> answer;
  bool answered = false;
  GtkFileChooserNative* native = nullptr;
};

namespace {

using PendingDialog = GtkDialogs::Pending;

// A promise accepts one value and throws on a second, so the flag lets the first answer win.
void finish(PendingDialog* pending, DialogAnswer answer) {
  if (pending->answered) return;
  pending->answered = true;
  pending->answer.set_value(std::move(answer));
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  DialogAnswer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    answer.outcome = DialogAnswer::Outcome::picked;
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = files; it != nullptr; it = it->next) {
      GFile* file = G_FILE(it->data);
      PickedEntry entry;
      // A pick without a local path, such as a remote location, still yields an entry, carrying an
      // error in place of the path.
      if (char* path = g_file_get_path(file)) {
        entry.path = std::filesystem::path(path);
        g_free(path);
      } else {
        char* uri = g_file_get_uri(file);
        entry.error = std::string("not a local file: ") + (uri ? uri : "?");
        g_free(uri);
      }
      answer.entries.push_back(std::move(entry));
    }
    g_slist_free_full(files, g_object_unref);
  } else if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT ||
             response == GTK_RESPONSE_CLOSE) {
    answer.outcome = DialogAnswer::Outcome::cancelled;
  } else {
    answer.outcome = DialogAnswer::Outcome::closed_without_answer;
  }
  finish(pending, std::move(answer));
  // Must come before the delete, or close_all could find a dangling pointer in the set. The worker
  // may already be running again, since finish has released it.
  pending->owner->forget(pending);
  g_object_unref(pending->native);
  delete pending;
}

gboolean open_on_ui_thread(gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // The answer came from close_all, which has already emptied the set, so no forget is needed
  // here.
  if (pending->answered) {  // closed before it could open
    delete pending;
    return G_SOURCE_REMOVE;
  }
  const DialogRequest& r = pending->request;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  if (r.kind == DialogRequest::Kind::open_folders) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  if (r.kind == DialogRequest::Kind::save) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  }
  pending->native = gtk_file_chooser_native_new(r.title ? r.title->c_str() : nullptr,
                                                pending->parent, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->native);
  // GTK does not allow multiple selection in save mode, so the request's flag is ignored there.
  gtk_file_chooser_set_select_multiple(chooser, r.multiple && r.kind != DialogRequest::Kind::save);
  if (r.kind == DialogRequest::Kind::save)
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& f : r.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, case_insensitive_glob(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (r.start_folder) gtk_file_chooser_set_current_folder(chooser, r.start_folder->c_str());
  if (r.preset_name && r.kind == DialogRequest::Kind::save) {
    gtk_file_chooser_set_current_name(chooser, r.preset_name->c_str());
  }
  // Modal to the window, so the window is not closed under an open dialog.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->native), TRUE);
  // From here on the record belongs to the response handler, unless close_all gets to it first.
  g_signal_connect(pending->native, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(pending->native));
  return G_SOURCE_REMOVE;
}

}  // namespace

DialogAnswer GtkDialogs::show(const DialogRequest& request) {
#ifdef TESSARO_TESTING
  DialogAnswer scripted_answer;
  if (scripted(request, scripted_answer)) return scripted_answer;
#endif
  auto* pending = new PendingDialog{this, request, parent_.load(), {}, false, nullptr};
  // Taken before the record is queued, because the GTK thread may delete it at any time
  // afterwards. The future keeps the shared state alive without it.
  std::future<DialogAnswer> answer = pending->answer.get_future();
  {
    // Checking closed_ and inserting under one lock leaves no gap: either close_all sees this
    // record, or this call sees the flag and returns at once.
    std::lock_guard guard(pending_mutex_);
    if (closed_) {
      delete pending;
      return DialogAnswer{DialogAnswer::Outcome::closed_without_answer, {}};
    }
    pending_.insert(pending);
  }
  g_main_context_invoke(nullptr, open_on_ui_thread, pending);
  return answer.get();
}

void GtkDialogs::forget(Pending* pending) {
  std::lock_guard guard(pending_mutex_);
  pending_.erase(pending);
}

void GtkDialogs::close_all() {
  std::unordered_set<Pending*> open;
  {
    std::lock_guard guard(pending_mutex_);
    closed_ = true;
    // Taking the whole set out lets the GTK calls below run without the mutex held.
    open.swap(pending_);
  }
  for (Pending* pending : open) {
    finish(pending, DialogAnswer{DialogAnswer::Outcome::closed_without_answer, {}});
    // One still waiting to open is freed by its queued opener, should the loop ever run it.
    if (pending->native == nullptr) continue;
    // Disconnected first, so that on_response cannot run for a record this loop is about to free.
    g_signal_handlers_disconnect_by_data(pending->native, pending);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pending->native));
    g_object_unref(pending->native);
    delete pending;
  }
}

#ifdef TESSARO_TESTING
// Returns false when no script is set, which sends show() on to the real dialog; otherwise it
// fills the answer and returns true.
bool GtkDialogs::scripted(const DialogRequest& request, DialogAnswer& answer) {
  const char* script = std::getenv("TESSARO_TEST_DIALOG_SCRIPT");
  if (script == nullptr || *script == '\0') return false;
  // Held for the whole call, so concurrent dialogs take different lines and log in the order they
  // take them.
  std::lock_guard lock(script_mutex_);

  if (const char* log = std::getenv("TESSARO_TEST_DIALOG_LOG"); log && *log) {
    Json seen = Json::object();
    // Indexed by the numeric value of request.kind, so the order here must match the enum's.
    static const char* kKinds[] = {"open_files", "open_folders", "save"};
    seen["kind"] = kKinds[static_cast<int>(request.kind)];
    seen["multiple"] = request.multiple;
    seen["title"] = request.title ? Json(*request.title) : Json(nullptr);
    seen["filters"] = Json::array();
    for (const auto& f : request.filters)
      seen["filters"].push_back({{"name", f.name}, {"extensions", f.extensions}});
    seen["startFolder"] =
        request.start_folder ? Json(request.start_folder->string()) : Json(nullptr);
    seen["presetName"] = request.preset_name ? Json(*request.preset_name) : Json(nullptr);
    std::ofstream(log, std::ios::app) << seen.dump() << '\n';
  }

  std::ifstream in(script);
  std::string line;
  // The file is reread from the top each time: with two lines consumed, three reads leave the
  // third in `line`. Running out of lines counts as closed without an answer and leaves the
  // counter as it is.
  for (std::size_t i = 0; i <= script_consumed_; ++i) {
    if (!std::getline(in, line)) {
      answer.outcome = DialogAnswer::Outcome::closed_without_answer;
      return true;
    }
  }
  ++script_consumed_;
  // An unparsable line becomes a null value, which is not an object and so reads as closed; it is
  // still consumed. "close" wins over "cancel", and an object with neither is a pick, even with no
  // entries.
  const Json step = parse_json_bounded(line).value_or(Json());
  if (!step.is_object() || step.value("close", false)) {
    answer.outcome = DialogAnswer::Outcome::closed_without_answer;
  } else if (step.value("cancel", false)) {
    answer.outcome = DialogAnswer::Outcome::cancelled;
  } else {
    answer.outcome = DialogAnswer::Outcome::picked;
    for (const auto& p : step.value("paths", Json::array())) {
      answer.entries.push_back(PickedEntry{std::filesystem::path(p.get<std::string>()), {}});
    }
    // These imitate picks without a local path, with the same error text as on_response. They
    // follow all the paths, whatever the order of the keys in the script.
    for (const auto& u : step.value("uris", Json::array())) {
      answer.entries.push_back(
          PickedEntry{std::nullopt, "not a local file: " + u.get<std::string>()});
    }
  }
  return true;
}
#endif

}  // namespace tessaro::platform
