/* The baseline for the bridge benchmarks: the least a WebKitGTK window needs to show a page
 * from its own scheme and answer the page's messages. No dispatcher, no threads, no JSON
 * parsing on the native side, so whatever the app measures above these figures is its own.
 *
 * Handlers (all with reply, like the app's channel):
 *   tessaro  echoes the posted value back (string in, same string out)
 *   sink     takes a string and answers its length: the page -> native direction alone
 *   drop     answers null without reading what it was given: WebKit's own share of sink
 *   source   takes a number n and answers a string of n bytes made the way the app makes its
 *            replies (jsc_value_new_from_json of a JSON text): native -> page alone
 *   source_string  the same string made with jsc_value_new_string, without the JSON text
 *
 * Scheme paths (the floor of the app's calls over its scheme, nothing done with the bytes):
 *   POST /__sink      reads the request body to its end and answers its length
 *   GET  /__source/N  answers N bytes of ASCII as the response body
 *
 * --automation lets WebKitWebDriver drive the window, as the app's test builds do.
 *
 * Build: cc -O2 bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1) -o bare_window
 */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Bare</title></head>"
    "<body><div id=\"root\"></div>"
    "<script>document.getElementById('root').appendChild(document.createElement('main'))"
    ".textContent='bare window';</script></body></html>";

static WebKitWebView* the_view;

/* Reads the body in 1 MiB steps into one reused buffer: what a receiver that streams the body
 * somewhere (a file) would pay, without keeping it. */
static void serve_sink(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  gsize total = 0;
  if (body != NULL) {
    enum { kStep = 1 << 20 };
    char* buffer = g_malloc(kStep);
    gsize got = 0;
    while (g_input_stream_read_all(body, buffer, kStep, &got, NULL, NULL) && got > 0) {
      total += got;
      if (got < kStep) break;
    }
    g_free(buffer);
    g_object_unref(body);
  }
  char* answer = g_strdup_printf("%" G_GSIZE_FORMAT, total);
  gsize length = strlen(answer);
  GInputStream* stream = g_memory_input_stream_new_from_data(answer, (gssize)length, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)length, "text/plain");
  g_object_unref(stream);
}

static void serve_source(WebKitURISchemeRequest* request, const char* count) {
  gsize n = (gsize)g_ascii_strtoull(count, NULL, 10);
  char* bytes = g_malloc(n > 0 ? n : 1);
  memset(bytes, 'a', n);
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)n, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)n, "text/plain; charset=utf-8");
  g_object_unref(stream);
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != NULL && strcmp(path, "/__sink") == 0) {
    serve_sink(request);
    return;
  }
  if (path != NULL && strncmp(path, "/__source/", 10) == 0) {
    serve_source(request, path + 10);
    return;
  }
  if (path != NULL && strcmp(path, "/") != 0 && strcmp(path, "/index.html") != 0) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html; charset=utf-8");
  g_object_unref(stream);
}

static gboolean on_echo(WebKitUserContentManager* manager, JSCValue* value,
                        WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCContext* context = jsc_value_get_context(value);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
  }
  /* Through a C string and back, as any native handler has to. */
  char* text = jsc_value_to_string(value);
  JSCValue* out = jsc_value_new_string(context, text);
  g_free(text);
  webkit_script_message_reply_return_value(reply, out);
  g_object_unref(out);
  return TRUE;
}

static gboolean on_sink(WebKitUserContentManager* manager, JSCValue* value,
                        WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCContext* context = jsc_value_get_context(value);
  char* text = jsc_value_to_string(value);
  JSCValue* out = jsc_value_new_number(context, (double)strlen(text));
  g_free(text);
  webkit_script_message_reply_return_value(reply, out);
  g_object_unref(out);
  return TRUE;
}

static gboolean on_drop(WebKitUserContentManager* manager, JSCValue* value,
                        WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCValue* out = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, out);
  g_object_unref(out);
  return TRUE;
}

static gboolean on_source(WebKitUserContentManager* manager, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCContext* context = jsc_value_get_context(value);
  double wanted = jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
  gsize n = wanted > 0 ? (gsize)wanted : 0;
  char* json = g_malloc(n + 3);
  json[0] = '"';
  memset(json + 1, 'a', n);
  json[n + 1] = '"';
  json[n + 2] = '\0';
  JSCValue* out = jsc_value_new_from_json(context, json);
  g_free(json);
  webkit_script_message_reply_return_value(reply, out);
  g_object_unref(out);
  return TRUE;
}

static gboolean on_source_string(WebKitUserContentManager* manager, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCContext* context = jsc_value_get_context(value);
  double wanted = jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
  gsize n = wanted > 0 ? (gsize)wanted : 0;
  char* text = g_malloc(n + 1);
  memset(text, 'a', n);
  text[n] = '\0';
  JSCValue* out = jsc_value_new_string(context, text);
  g_free(text);
  webkit_script_message_reply_return_value(reply, out);
  g_object_unref(out);
  return TRUE;
}

static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session, gpointer data) {
  (void)session;
  (void)data;
  return the_view;
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer data) {
  (void)context;
  (void)data;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Bare");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), NULL);
}

static void add_handler(WebKitUserContentManager* content, const char* name, GCallback callback) {
  char* signal = g_strconcat("script-message-with-reply-received::", name, NULL);
  g_signal_connect(content, signal, callback, NULL);
  g_free(signal);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name, NULL);
}

int main(int argc, char** argv) {
  gboolean automation = FALSE;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--automation") == 0) automation = TRUE;
  }
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_new();
  /* The same scheme and host as the app, so one harness drives both. */
  webkit_web_context_register_uri_scheme(context, "tessaro", serve, NULL, NULL);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_handler(content, "tessaro", G_CALLBACK(on_echo));
  add_handler(content, "sink", G_CALLBACK(on_sink));
  add_handler(content, "drop", G_CALLBACK(on_drop));
  add_handler(content, "source", G_CALLBACK(on_source));
  add_handler(content, "source_string", G_CALLBACK(on_source_string));

  the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", content,
                                          "is-controlled-by-automation", automation, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);

  /* Under automation the driver navigates the view itself. */
  if (!automation) webkit_web_view_load_uri(the_view, "tessaro://localhost/");
  gtk_main();
  return 0;
}
