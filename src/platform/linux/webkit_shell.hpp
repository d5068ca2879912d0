// The one window: GTK 3 + WebKitGTK, the interface served from the embedded files under the
// tessaro:// scheme with the content security policy, the command channel and page events.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/events.hpp"
#include "platform/opener.hpp"
#include "platform/scheme_calls.hpp"

namespace tessaro::platform {

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; font-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; script-src 'self'";
inline constexpr const char* kStartUri = "tessaro://localhost/";

// The interface's file of a path ("index.html"), or null when there is none.
using FileLookup = std::function<std::optional<std::string_view>(std::string_view path)>;

struct ShellOptions {
  FileLookup files;
  bool automation = false;                // let WebDriver drive the view (test builds only)
  std::optional<std::string> dev_server;  // load from the development server instead
};

// The page's channel for requests to the window itself ("close"), beside the command channel.
inline constexpr const char* kWindowChannel = "tessaroWindow";

// Answers one call of the page. Safe to call from any thread, exactly once.
using Reply = std::function<void(Result<std::string> json_or_message)>;
// Receives the text the page posted and a way to answer it.
using MessageHandler = std::function<void(std::string message, Reply reply)>;

class WebKitShell final : public EventSink {
 public:
  WebKitShell(ShellOptions options, Opener& opener);
  ~WebKitShell() override;

  // Creates the window (label "main", title "Tessaro", 1200x800, at least 900x600).
  GtkWindow* create_window();
  // Starts serving the page's calls (the message channel, and calls with large payloads over
  // the scheme) and loads the interface. Call after create_window().
  void load(MessageHandler handler, SchemeCallHandler calls = {});
  // Runs until the window is closed.
  void run();

  // Safe from any thread: the call reaches the page on the UI thread.
  void emit(const std::string& name, const Json& payload) override;

  // Hands a link to the system when the link rule says so; otherwise false.
  static bool opens_externally(const std::string& uri, bool new_window, guint mouse_button,
                               guint modifiers);
  // Whether a page at `uri` is the interface served from `root` (a URI ending in "/"). Only
  // that page may call commands or close the window: a link followed inside the view must not
  // hand a foreign site the core's channel.
  static bool is_interface_uri(std::string_view uri, std::string_view root);

 private:
  static void serve_scheme(WebKitURISchemeRequest* request, gpointer self);
  void serve_call(WebKitURISchemeRequest* request, std::string_view command);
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
  Opener& opener_;
  MessageHandler handler_;
  SchemeCallHandler call_handler_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace tessaro::platform
