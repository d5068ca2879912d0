// The one window: GTK 3 + WebKitGTK, the interface served from the embedded files under the
// tessaro:// scheme with the content security policy, the command channel and page events, run
// as a GtkApplication with the bundle identifier so that one instance serves the user.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/job_slots.hpp"
#include "base/result.hpp"
#include "platform/linux/gio_opener.hpp"
#include "platform/linux/gtk_dialogs.hpp"
#include "platform/linux/media_stream.hpp"
#include "platform/shell.hpp"

namespace tessaro::platform {

// The page's channel for requests to the window itself ("close"), beside the command channel.
inline constexpr const char* kWindowChannel = "tessaroWindow";

class WebKitShell final : public Shell {
 public:
  explicit WebKitShell(ShellOptions options);
  ~WebKitShell() override;

  Dialogs& dialogs() override { return dialogs_; }
  Opener& opener() override { return opener_; }
  int run(const Setup& setup) override;

  // Safe from any thread: the call reaches the page on the UI thread.
  void emit(const std::string& name, const Json& payload) override;

  // Hands a link to the system when the link rule says so; otherwise false.
  static bool opens_externally(const std::string& uri, bool new_window, guint mouse_button,
                               guint modifiers);
  // Whether a page at `uri` is the interface served from `root` (a URI ending in "/"). Only
  // that page may call commands or close the window: a link followed inside the view must not
  // hand a foreign site the core's channel. The addresses the core answers itself (calls and
  // media, under "__") are never the interface, whatever they hold.
  static bool is_interface_uri(std::string_view uri, std::string_view root);

  // What becomes of a navigation of the view to `uri`: the interface (under `root`) may move
  // within itself; a link the link rule hands to the system opens there; anything else (a
  // dropped file, a script or a redirect leaving the interface, another window) is refused, so
  // the view never shows anything but the interface.
  enum class Navigation { follow, open_externally, refuse };
  static Navigation decide_navigation(const std::string& uri, std::string_view root,
                                      bool link_clicked, bool new_window, guint mouse_button,
                                      guint modifiers);

 private:
  // The application's start and the files a launch opens, in the running instance when there
  // is one (webkit_application.cpp).
  static void on_activate(GApplication* application, gpointer self);
  static void on_open(GApplication* application, GFile** files, gint count, const gchar* hint,
                      gpointer self);
  // Lets the web view's media player read the application's own scheme.
  static void allow_media_scheme();
  // Creates the window (label "main", title "Tessaro", 1200x800, at least 900x600).
  void create_window(GtkApplication* application);
  // Starts serving the page's calls (the message channel, and calls with large payloads over
  // the scheme) and loads the interface. Call after create_window().
  void load(PageHandlers handlers);
  static void serve_scheme(WebKitURISchemeRequest* request, gpointer self);
  void serve_call(WebKitURISchemeRequest* request, std::string_view command);
  void serve_preview(WebKitURISchemeRequest* request);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_window_request(WebKitUserContentManager*, WebKitJavascriptResult* request,
                                gpointer self);
  // Whether the view currently shows the interface (see is_interface_uri).
  bool shows_interface() const;
  void close_window();
  static void on_view_close(gpointer self);
  static void on_window_destroyed(GtkWidget*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
#ifdef TESSARO_TESTING
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
#endif

  ShellOptions options_;
  GtkDialogs dialogs_;
  GioOpener opener_;
  const Setup* setup_ = nullptr;
  bool started_ = false;
  int exit_code_ = 0;
  MessageHandler handler_;
  SchemeCallHandler call_handler_;
  MediaHandler preview_handler_;
  // Shared with the cuts' threads, which may end after the shell.
  std::shared_ptr<JobSlots> preview_slots_ =
      std::make_shared<JobSlots>(kPreviewsAtOnce, kPreviewsWaiting);
  OpenHandler open_handler_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace tessaro::platform
