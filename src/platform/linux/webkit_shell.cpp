/*
 * Builds the application's WebKitGTK window and connects the page in it to the core. create_window
 * sets up the context, the scheme, the injected scripts, the view and the window; load then stores
 * the core's handlers, opens the message channels and, unless a test driver steers the view, loads
 * the page. The page reaches the shell through the tessaro scheme (files, command calls, previews)
 * and through the script message channels; all of these but the files are refused unless
 * shows_interface holds. Replies and events go back through the default main context, so WebKit is
 * called on the UI thread. window_ turns null once the window is destroyed, while view_ keeps its
 * own reference.
 */
#include "platform/linux/webkit_shell.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/linux/media_stream.hpp"
#include "platform/linux/scheme_calls.hpp"

#ifdef TESSARO_TESTING
// axe-core, pulled in by the build of test executables only (src/platform/CMakeLists.txt).
extern "C" const char tessaro_audit_script_begin[];
// Marks the address just past the script's last byte, so the length is this minus the begin
// symbol.
extern "C" const char tessaro_audit_script_end[];
#endif

namespace tessaro::platform {
namespace {

// Compares the end of the path in exact case: "app.json" is not mistaken for ".js", and "LOGO.PNG"
// falls through to application/octet-stream.
std::string_view mime_type(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".json")) return "application/json";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".ico")) return "image/x-icon";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".woff")) return "font/woff";
  if (ends(".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Everything a reply needs on the UI thread.
struct PendingReply {
  // The reply and the context each hold a reference taken in on_message and dropped in
  // deliver_reply.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // JSON text on success, else the message the page's call is rejected with.
  Result<std::string> outcome;
};

// Settles the page's call on the UI thread. Each branch answers it, as a call left unanswered
// would keep the page waiting. The references are dropped here, so a Reply may be called once and
// no more.
gboolean deliver_reply(gpointer data) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  if (pending->outcome) {
    JSCValue* value = jsc_value_new_from_json(pending->context, pending->outcome->c_str());
    // Text that does not parse as JSON still gets an answer, as an error.
    if (value == nullptr) {
      webkit_script_message_reply_return_error_message(pending->reply,
                                                       "The command's answer could not be read");
    } else {
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    }
  } else {
    webkit_script_message_reply_return_error_message(pending->reply,
                                                     pending->outcome.error().c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  return G_SOURCE_REMOVE;
}

// The view pointer holds a reference taken in emit, so the view outlives an event still in the
// queue.
struct PendingEvent {
  WebKitWebView* view;
  std::string script;
};

// Runs the script without a callback, so neither its result nor an exception thrown in it comes
// back to the core.
gboolean deliver_event(gpointer data) {
  std::unique_ptr<PendingEvent> pending(static_cast<PendingEvent*>(data));
  webkit_web_view_evaluate_javascript(pending->view, pending->script.c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  g_object_unref(pending->view);
  return G_SOURCE_REMOVE;
}

}  // namespace

// Adds "tessaro" to a comma-separated list in the environment and keeps the entries already there:
// "http" becomes "http,tessaro", and an unset variable becomes "tessaro". A list that names it
// already is left as it is.
void WebKitShell::allow_media_scheme() {
  constexpr const char* kVariable = "WEBKIT_GST_ALLOWED_URI_PROTOCOLS";
  const char* current = g_getenv(kVariable);
  std::string value = current ? current : "";
  for (std::string_view rest = value; !rest.empty();) {
    const auto comma = rest.find(',');
    // Whole entries are compared, so "tessaro2" does not count as a match. Without a comma,
    // `comma` is npos and substr takes all that is left.
    if (rest.substr(0, comma) == "tessaro") return;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  value = value.empty() ? "tessaro" : value + ",tessaro";
  g_setenv(kVariable, value.c_str(), TRUE);
}

WebKitShell::WebKitShell(ShellOptions options) : options_(std::move(options)) {}

WebKitShell::~WebKitShell() = default;

std::unique_ptr<Shell> make_system_shell(ShellOptions options) {
  return std::make_unique<WebKitShell>(std::move(options));
}

// on_activate calls this once, before the core is set up. No page is loaded here: the scheme, the
// scripts and the navigation policy have to be in place before load sends the view anywhere.
void WebKitShell::create_window(GtkApplication* application) {
  // The web view's player reads only http(s), blob and file addresses unless told otherwise;
  // granted media comes from the application's own scheme. Read by the web process, which
  // inherits the environment, so it is set before the context starts one.
  allow_media_scheme();
  context_ = webkit_web_context_new();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // A secure scheme is not blocked as mixed content, and a CORS-enabled one can be requested from
  // another origin under the CORS rules, as by a page that comes from a dev server.
  webkit_security_manager_register_uri_scheme_as_secure(security, "tessaro");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tessaro");
  // The shell is passed as a bare pointer with no destroy callback, so it has to outlive the
  // requests of this context.
  webkit_web_context_register_uri_scheme(context_, "tessaro", &WebKitShell::serve_scheme, this,
                                         nullptr);
#ifdef TESSARO_TESTING
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(&WebKitShell::on_automation_started), this);
  }
#endif

  content_ = webkit_user_content_manager_new();
  // The application's version for the page's update check, set before any page script runs.
  // Injected by the shell, so the page's script-src policy does not apply to it.
  const std::string version_script =
      "window.__TESSARO_VERSION__ = " + Json(std::string(TESSARO_VERSION)).dump() + ";";
  // The version is dumped as a JSON string, which brings its own quotes and escapes: 1.2.0 gives
  // window.__TESSARO_VERSION__ = "1.2.0";
  WebKitUserScript* version =
      webkit_user_script_new(version_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, version);
  // The content manager holds its own reference to the script, so ours can go.
  webkit_user_script_unref(version);
#ifdef TESSARO_TESTING
  if (options_.automation) {
    // End-to-end tests reach the page's store through this flag; release builds have neither.
    WebKitUserScript* flag = webkit_user_script_new(
        "window.__TESSARO_AUTOMATION__ = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, flag);
    webkit_user_script_unref(flag);
    // The accessibility audit the end-to-end tests run in every view (window.axe), only for
    // the tests that ask for it: half a megabyte of script evaluated in every page would
    // otherwise weigh on each test's start and on the start the benchmarks measure.
    if (const char* audit_wanted = g_getenv("TESSARO_TEST_AUDIT");
        audit_wanted != nullptr && std::string_view(audit_wanted) == "1") {
      // Copied into a string because webkit_user_script_new reads up to a terminating zero, which
      // c_str() supplies whatever follows the script in memory.
      const std::string audit(
          tessaro_audit_script_begin,
          static_cast<std::size_t>(tessaro_audit_script_end - tessaro_audit_script_begin));
      WebKitUserScript* axe =
          webkit_user_script_new(audit.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_, axe);
      webkit_user_script_unref(axe);
    }
  }
#endif
  // Built with g_object_new because these properties can be set only while the view is
  // constructed.
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                   "is-controlled-by-automation", options_.automation, nullptr));
  // A new widget has a floating reference that the window would otherwise take over. With one of
  // our own, view_ stays valid after the window is destroyed, when emit may still be called.
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // The web inspector is available when the page comes from a dev server and is off otherwise.
  webkit_settings_set_enable_developer_extras(settings, options_.dev_server.has_value());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifndef NDEBUG
  // The page's console ("[safeSave]", "[auto-save]", "[export]") in the log of development builds.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  // Both signals are needed for the one-window rule: on_decide_policy rules on navigations and
  // new-window requests, and on_create gives no view to whatever still asks for one.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebKitShell::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebKitShell::on_create), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The application ends when its last window is gone.
  gtk_window_set_application(GTK_WINDOW(window_), application);
  gtk_widget_set_name(window_, "main");
  gtk_window_set_role(GTK_WINDOW(window_), "main");
  gtk_window_set_title(GTK_WINDOW(window_), "Tessaro");
  gtk_window_set_default_size(GTK_WINDOW(window_), 1200, 800);
  GdkGeometry hints{};
  hints.min_width = 900;
  hints.min_height = 600;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // A window.close() the engine allows closes the window too, which ends the app.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(&WebKitShell::on_view_close), this);
  // Clears window_ however the window goes: closed by the user, by the page or by close_window.
  g_signal_connect(window_, "destroy", G_CALLBACK(&WebKitShell::on_window_destroyed), this);
  gtk_widget_show_all(window_);
  dialogs_.set_parent(GTK_WINDOW(window_));
}

// The handlers are stored before the channels open, so on_message does not find an empty handler_.
// Until then serve_call and serve_preview see empty handlers and refuse.
void WebKitShell::load(PageHandlers handlers) {
  handler_ = std::move(handlers.messages);
  call_handler_ = std::move(handlers.calls);
  preview_handler_ = std::move(handlers.preview);
  open_handler_ = std::move(handlers.open);
  // Connected before the channel is registered, so no message can arrive without a listener.
  g_signal_connect(content_, "script-message-with-reply-received::tessaro",
                   G_CALLBACK(&WebKitShell::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "tessaro",
                                                                         nullptr);
  // window.close() is not enough to end the app: the engine lets a script close only a view
  // whose history holds one page, so "Quit and install" asks the shell instead.
  const std::string window_signal = std::string("script-message-received::") + kWindowChannel;
  g_signal_connect(content_, window_signal.c_str(), G_CALLBACK(&WebKitShell::on_window_request),
                   this);
  webkit_user_content_manager_register_script_message_handler(content_, kWindowChannel);
  // Under automation the driver navigates the view itself.
  if (options_.automation) return;
  // Has to be the same choice as in shows_interface, which compares the loaded address with it. A
  // dev server address must end in "/", or is_interface_uri turns down each page and its commands
  // are refused.
  const std::string uri = options_.dev_server ? *options_.dev_server : kStartUri;
  webkit_web_view_load_uri(view_, uri.c_str());
}

// Calls the page's __tessaro_event__ with a name and a payload: "saved" with {"id":1} runs
// __tessaro_event__("saved",{"id":1}). A page that has not defined the function ignores the event.
// The dumps escape everything outside ASCII and put a replacement character in place of invalid
// UTF-8, where the default would throw.
void WebKitShell::emit(const std::string& name, const Json& payload) {
  if (view_ == nullptr) return;
  // Both values are JSON literals, so nothing in them can change what the script does.
  const std::string script = "window.__tessaro_event__ && window.__tessaro_event__(" +
                             Json(name).dump(-1, ' ', true, Json::error_handler_t::replace) + "," +
                             payload.dump(-1, ' ', true, Json::error_handler_t::replace) + ");";
  // Released in deliver_event, which may run after this function has returned.
  g_object_ref(view_);
  g_main_context_invoke(nullptr, deliver_event, new PendingEvent{view_, script});
}

// Answers each request of the scheme. Leading slashes go first, so "/app.js" is looked up as
// "app.js" and "/" becomes "index.html". Commands and previews are matched before the files, so a
// file under one of their paths could not be reached.
void WebKitShell::serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  if (std::string_view command; is_scheme_call_path(path, &command)) {
    self->serve_call(request, command);
    return;
  }
  if (is_preview_path(path)) {
    self->serve_preview(request);
    return;
  }
  // A shell set up without a file source treats each path as not found.
  auto file = self->options_.files ? self->options_.files(path) : std::nullopt;
  if (!file) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %.*s",
                                static_cast<int>(path.size()), path.data());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream reads the bytes in place and frees nothing, so what options_.files points to must
  // stay in memory until WebKit has read it.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(file->data(), static_cast<gssize>(file->size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->size()));
  // Copied into a string because the calls below need a terminating zero, which a string_view does
  // not promise.
  const std::string type(mime_type(path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Goes out with each file. Without it the page would run with no content policy, as nothing else
  // here sets one.
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Three things must hold: load has stored a handler, the request comes from our own view, and that
// view shows the interface at this moment. The last one matters because the same view could be
// showing another address.
void WebKitShell::serve_call(WebKitURISchemeRequest* request, std::string_view command) {
  // The same rule as the message channel: only the interface's own page reaches the core.
  if (!call_handler_ || webkit_uri_scheme_request_get_web_view(request) != view_ ||
      !shows_interface()) {
    std::fprintf(stderr, "[bridge] refused a scheme call from a page that is not the interface\n");
    refuse_scheme_call(request, "Commands are served only to the Tessaro interface");
    return;
  }
  // The handler goes by reference and is used before this returns; what outlives the call is the
  // reply made inside.
  serve_scheme_call(request, command, call_handler_);
}

void WebKitShell::serve_preview(WebKitURISchemeRequest* request) {
  // Media goes only to the interface's own page, as commands do.
  if (!preview_handler_ || webkit_uri_scheme_request_get_web_view(request) != view_ ||
      !shows_interface()) {
    std::fprintf(stderr, "[media] refused media to a page that is not the interface\n");
    refuse_media(request, 403, "Media is served only to the Tessaro interface");
    return;
  }
  // Passed by value, so the worker has its own copy of the handler. The slots are shared by all
  // previews of this shell, and run() closes them when the application ends.
  serve_media_in_background(request, preview_handler_, preview_slots_);
}

// Takes a command posted by the page and returns before it is done. TRUE tells WebKit the message
// is handled here and that the answer comes through `reply`, possibly later.
gboolean WebKitShell::on_message(WebKitUserContentManager*, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  if (!self->shows_interface()) {
    const char* uri = webkit_web_view_get_uri(self->view_);
    std::fprintf(stderr, "[bridge] refused a command from a page that is not the interface: %s\n",
                 uri ? uri : "(none)");
    webkit_script_message_reply_return_error_message(
        reply, "Commands are served only to the Tessaro interface");
    return TRUE;
  }
  JSCContext* context = jsc_value_get_context(value);
  // WebKit lends the context and the reply for the length of this callback. The references keep
  // both alive until deliver_reply, which drops them.
  g_object_ref(context);
  webkit_script_message_reply_ref(reply);
  std::string message;
  // A posted string already is the message; its JSON form would wrap it in another pair of quotes.
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = text ? text : "";
    g_free(text);
  } else {
    // Objects posted directly are read as their JSON form.
    char* json = jsc_value_to_json(value, 0);
    // A value without a JSON form, such as undefined, becomes an empty message and is left to the
    // handler.
    message = json ? json : "";
    g_free(json);
  }
  // May be called on a worker thread: it does no more than queue the outcome, and the JavaScript
  // value is made on the UI thread.
  Reply answer = [reply, context](Result<std::string> outcome) {
    g_main_context_invoke(nullptr, deliver_reply,
                          new PendingReply{reply, context, std::move(outcome)});
  };
  self->handler_(std::move(message), std::move(answer));
  return TRUE;
}

// Serves the one-way window channel, where "close" is the one request known. Nothing is sent back
// to the page, so refusals and unknown requests show up in the log alone.
void WebKitShell::on_window_request(WebKitUserContentManager*, WebKitJavascriptResult* request,
                                    gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  if (!self->shows_interface()) {
    std::fprintf(stderr,
                 "[bridge] refused a window request from a page that is not the interface\n");
    return;
  }
  JSCValue* value = webkit_javascript_result_get_js_value(request);
  // Anything but a string turns into an empty text and so ends as an unknown request.
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const std::string what = text ? text : "";
  g_free(text);
  if (what == "close") {
    self->close_window();
  } else {
    std::fprintf(stderr, "[bridge] unknown window request\n");
  }
}

// Can be called again without harm: destroying the window runs on_window_destroyed, which sets
// window_ to null, and the next call then does nothing.
void WebKitShell::close_window() {
  // Destroying the only window ends the application's main loop.
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

// Connected with the arguments swapped, so the shell comes first and not the view.
void WebKitShell::on_view_close(gpointer data) { static_cast<WebKitShell*>(data)->close_window(); }

void WebKitShell::on_window_destroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  self->window_ = nullptr;
  // Dialogs must not keep a parent that is being destroyed.
  self->dialogs_.set_parent(nullptr);
}

bool WebKitShell::is_interface_uri(std::string_view uri, std::string_view root) {
  if (root.empty() || root.back() != '/' || !uri.starts_with(root)) return false;
  return !uri.substr(root.size()).starts_with("__");
}

// Goes by the view's current address. Before anything is loaded there is none, and the answer is
// no.
bool WebKitShell::shows_interface() const {
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri == nullptr) return false;
  return is_interface_uri(uri, options_.dev_server ? *options_.dev_server : kStartUri);
}

// Decides whether a clicked link goes to the system's own application. A plain left click counts
// when the link asks for a new window; other links need Control or Shift held. So Control+click on
// an https link opens it outside, a plain click on the same link does not, and Control+Alt+click
// does not either.
bool WebKitShell::opens_externally(const std::string& uri, bool new_window, guint mouse_button,
                                   guint modifiers) {
  // Button 1 is the left one. A link followed without the mouse reports 0 and so stays out of this
  // path.
  if (mouse_button != 1) return false;
  // Command and Option on a Mac keyboard are Super/Meta and Alt here.
  if (modifiers & (GDK_SUPER_MASK | GDK_META_MASK | GDK_MOD1_MASK)) return false;
  const bool held = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  if (!new_window && !held) return false;
  for (const char* scheme : {"http:", "https:", "mailto:", "tel:"}) {
    // Letter case does not matter, so "HTTPS:" matches as well. The colon is part of the
    // comparison, so a longer scheme that merely begins with "http" does not.
    if (g_ascii_strncasecmp(uri.c_str(), scheme, std::strlen(scheme)) == 0) return true;
  }
  return false;
}

// The order matters: a link that asks for a new window may first go to the system, and the rule
// against new windows comes after that. A plain click on an outside link in the same window passes
// neither test and ends as refuse, so the interface is not replaced.
WebKitShell::Navigation WebKitShell::decide_navigation(const std::string& uri,
                                                       std::string_view root, bool link_clicked,
                                                       bool new_window, guint mouse_button,
                                                       guint modifiers) {
  if (link_clicked && opens_externally(uri, new_window, mouse_button, modifiers)) {
    return Navigation::open_externally;
  }
  if (new_window) return Navigation::refuse;  // one window only
  return is_interface_uri(uri, root) ? Navigation::follow : Navigation::refuse;
}

// FALSE leaves the decision to WebKit, which goes ahead; TRUE says it was made here, after the
// navigation was ignored.
gboolean WebKitShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Other decisions, such as those about a response, are not navigations, and the cast below
    // would not fit them.
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* requested = webkit_uri_request_get_uri(request);
  // A missing address becomes an empty one, which is not under the root and is therefore refused.
  const std::string uri = requested ? requested : "";
  const Navigation verdict = decide_navigation(
      uri, self->options_.dev_server ? *self->options_.dev_server : kStartUri,
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      webkit_navigation_action_get_mouse_button(action),
      webkit_navigation_action_get_modifiers(action));
  switch (verdict) {
    case Navigation::follow:
      return FALSE;
    case Navigation::open_externally:
      webkit_policy_decision_ignore(decision);
      // The view stays where it is even when the opener fails; the failure is just logged.
      if (auto opened = self->opener_.open_uri(uri); !opened) {
        std::fprintf(stderr, "[opener] could not open a link: %s\n", opened.error().c_str());
      }
      return TRUE;
    case Navigation::refuse:
      break;
  }
  // The address itself is not logged: a dropped file's path is the user's business.
  std::fprintf(stderr, "[navigation] refused to leave the interface\n");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebKitShell::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // one window only
}

#ifdef TESSARO_TESTING
// Names the application to the driver's session and connects the signal that asks for a view.
// `data` is the shell and is passed on to that callback.
void WebKitShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessaro");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&WebKitShell::on_automation_create_view),
                   data);
}

// Hands the driver the view already in the window, which was built as controlled by automation, so
// tests act on the same page a user would see.
WebKitWebView* WebKitShell::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebKitShell*>(data)->view_;
}

#endif

}  // namespace tessaro::platform
