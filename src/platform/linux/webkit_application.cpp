// The application side of the window: one instance per user, registered under the bundle
// identifier. A first launch starts the window and the page; a later launch only hands its
// files (or a plain activation) to the running instance over the session bus and ends.
#include "platform/linux/webkit_shell.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::platform {

int WebKitShell::run(const Setup& setup) {
  setup_ = &setup;
  // Own the main context from before the loop starts until the process ends: a worker that
  // hands UI-thread work over (replies, events, dialogs) while no thread owns it would run
  // that work itself, on its own thread, once the loop has returned.
  g_main_context_acquire(g_main_context_default());
#if GLIB_CHECK_VERSION(2, 74, 0)
  const GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
#else
  const GApplicationFlags flags = G_APPLICATION_FLAGS_NONE;
#endif
  // Registered on the session bus under the bundle identifier: a second launch only asks the
  // first one to activate (bring its window forward) or to open the files it names, and ends,
  // so two copies never rewrite the same grant store and project from their own memory.
  GtkApplication* application = gtk_application_new(
      TESSARO_BUNDLE_ID, static_cast<GApplicationFlags>(flags | G_APPLICATION_HANDLES_OPEN));
  g_signal_connect(application, "activate", G_CALLBACK(&WebKitShell::on_activate), this);
  g_signal_connect(application, "open", G_CALLBACK(&WebKitShell::on_open), this);
  // The options were read by the core already; GApplication is given only the files, which it
  // opens here or forwards to the running instance. They are absolute, so none reads as an
  // option.
  std::vector<std::string> arguments{"tessaro"};
  for (const auto& file : options_.open_files) arguments.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The class of the window (WM_CLASS) the desktop entry's StartupWMClass names.
  gdk_set_program_class("Tessaro");
  const int status = g_application_run(G_APPLICATION(application),
                                       static_cast<int>(arguments.size()), argv.data());
  // A dialog left open would keep its call waiting for ever.
  dialogs_.close_all();
  // Previews still waiting would only answer a closed page, after the core is gone.
  preview_slots_->close();
  g_object_unref(application);
  setup_ = nullptr;
  return exit_code_ != 0 ? exit_code_ : status;
}

void WebKitShell::on_activate(GApplication* application, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  if (self->window_ != nullptr) {
    gtk_window_present(GTK_WINDOW(self->window_));
    return;
  }
  if (self->started_) return;  // the window was closed; the application is ending
  self->started_ = true;
  self->create_window(GTK_APPLICATION(application));
  auto handlers = (*self->setup_)();
  if (!handlers) {
    self->exit_code_ = 1;
    self->close_window();
    return;
  }
  self->load(std::move(*handlers));
}

void WebKitShell::on_open(GApplication* application, GFile** files, gint count, const gchar*,
                          gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  // A launch with files is a start as well: the window and the page first.
  if (self->window_ == nullptr) on_activate(application, data);
  if (self->window_ == nullptr || !self->open_handler_) return;
  std::vector<std::filesystem::path> paths;
  for (gint i = 0; i < count; ++i) {
    // A file that is not on this computer has no path; its address is refused as not a path.
    char* path = g_file_get_path(files[i]);
    char* text = path != nullptr ? path : g_file_get_uri(files[i]);
    paths.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  self->open_handler_(std::move(paths));
  gtk_window_present(GTK_WINDOW(self->window_));
}

}  // namespace tessaro::platform
