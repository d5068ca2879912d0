/*
 * Turns a posted command call into a SchemeRequest for the core and the core's reply into an HTTP
 * response. serve_scheme_call runs on the UI thread: it checks the method and the header bounds,
 * copies the call's headers and wraps the body in a reader that the handler runs later. The reply
 * it hands over may be called on another thread; it queues a PendingAnswer on the default main
 * context, where deliver_answer has finish build the response. Refusals skip that queue and call
 * finish directly. A call that reaches the handler holds one reference to its request, released by
 * deliver_answer, so its reply has to be called exactly once.
 */
#include "platform/linux/scheme_calls.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/scheme_limits.hpp"

namespace tessaro::platform {
namespace {

// Has no leading slash because serve_scheme strips those first. The "__" start also keeps
// is_interface_uri from taking such an address for the interface's page.
constexpr std::string_view kCallPrefix = "__call/";

// There is no default case, so a compiler that checks enum switches can point at a newly added
// kind; until it has a case, it goes out as "error".
const char* kind_name(SchemeResultKind kind) {
  switch (kind) {
    case SchemeResultKind::value:
      return "value";
    case SchemeResultKind::text:
      return "text";
    case SchemeResultKind::error:
      break;
  }
  return "error";
}

// Carries an answer from the handler's thread to the UI thread. The request pointer stands for the
// reference taken in serve_scheme_call.
struct PendingAnswer {
  WebKitURISchemeRequest* request;
  SchemeResultKind kind;
  std::string body;
  SchemeFileNote note;
};

// Hands the body to WebKit without a copy: the stream reads the string in place and frees it
// when WebKit is done with it.
GInputStream* stream_of(std::string body) {
  // On the heap because the bytes must keep their address after this function returns. The free
  // function is given the string object itself, not its data pointer.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference to the bytes, so the string lives until the stream lets go
  // of them.
  g_bytes_unref(bytes);
  return stream;
}

// The kind decides both type and status: a value is JSON with 200, a text is plain text with 200,
// and an error is plain text with `refusal_status`, which is 422 unless the caller has a closer
// one, such as the 431 for oversized headers.
void finish(WebKitURISchemeRequest* request, SchemeResultKind kind, std::string body,
            const SchemeFileNote& note = {}, int refusal_status = 422) {
  // Measured before the move below, after which the size of `body` no longer says anything.
  const gint64 length = static_cast<gint64>(body.size());
  GInputStream* stream = stream_of(std::move(body));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  const char* type =
      kind == SchemeResultKind::value ? "application/json" : "text/plain; charset=utf-8";
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_status(
      response, static_cast<guint>(kind == SchemeResultKind::error ? refusal_status : 200),
      nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, kSchemeResultHeader, kind_name(kind));
  // An empty field of the note sends no header at all, so the page sees it as absent, not as an
  // empty value.
  if (!note.written.empty()) {
    soup_message_headers_append(headers, kSchemeWrittenHeader, note.written.c_str());
  }
  if (!note.digest.empty()) {
    soup_message_headers_append(headers, kSchemeDigestHeader, note.digest.c_str());
  }
  if (!note.encoding.empty()) {
    soup_message_headers_append(headers, kSchemeEncodingHeader, note.encoding.c_str());
  }
  if (!note.outline.empty()) {
    soup_message_headers_append(headers, kSchemeOutlineHeader, note.outline.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Runs on the thread that owns the default main context. The unique_ptr frees the answer on
// return, so G_SOURCE_REMOVE matters: a second run would read freed memory.
gboolean deliver_answer(gpointer data) {
  std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
  finish(pending->request, pending->kind, std::move(pending->body), pending->note);
  g_object_unref(pending->request);
  return G_SOURCE_REMOVE;
}

// A missing header reads as an empty string, so the handler cannot tell it from one sent empty.
std::string header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// The length of a body WebKit hands over in memory, so it can be read into a buffer of its
// size at once instead of one grown (and copied) step by step; 0 when the stream cannot say.
Result<std::size_t> length_of(GInputStream* stream) {
  if (!G_IS_SEEKABLE(stream) || !g_seekable_can_seek(G_SEEKABLE(stream))) return std::size_t{0};
  GSeekable* seekable = G_SEEKABLE(stream);
  // Measured from the current position, not from zero, so the result is what is still to be read.
  const goffset start = g_seekable_tell(seekable);
  if (!g_seekable_seek(seekable, 0, G_SEEK_END, nullptr, nullptr)) return std::size_t{0};
  const goffset end = g_seekable_tell(seekable);
  // Failing to seek back is an error and not "unknown length": the stream now stands at its end,
  // and reading on would pass off an empty body as the whole one.
  if (!g_seekable_seek(seekable, start, G_SEEK_SET, nullptr, nullptr)) {
    return fail("the request body could not be read");
  }
  return end > start ? static_cast<std::size_t>(end - start) : std::size_t{0};
}

// A request without a body gives an empty string. For a body of 10 bytes, `want` is 11, the read
// gets 10, and the short count ends the loop in one round. With no known length it reads 1 MiB at
// a time until a step comes back short.
Result<std::string> read_all(GInputStream* stream) {
  std::string out;
  if (stream == nullptr) return out;
  auto length = length_of(stream);
  if (!length) return fail(std::move(length.error()));
  constexpr std::size_t kStep = 1 << 20;
  // One byte more than the length, so the end is seen without another round.
  std::size_t want = *length > 0 ? *length + 1 : kStep;
  while (true) {
    const std::size_t filled = out.size();
    out.resize(filled + want);
    gsize got = 0;
    GError* error = nullptr;
    // Blocks until `want` bytes are in or the stream ends, so a count below `want` means the end
    // and not a slow sender.
    if (!g_input_stream_read_all(stream, out.data() + filled, want, &got, nullptr, &error)) {
      std::string message = error ? error->message : "the request body could not be read";
      g_clear_error(&error);
      return fail(std::move(message));
    }
    out.resize(filled + got);
    if (got < want) return out;
    want = kStep;
  }
}

}  // namespace

// "__call/open" gives the command "open". The command is a view into `path`, so it lives no longer
// than the path does, and it is left untouched when the path does not match.
bool is_scheme_call_path(std::string_view path, std::string_view* command) {
  if (!path.starts_with(kCallPrefix)) return false;
  if (command) *command = path.substr(kCallPrefix.size());
  return true;
}

void refuse_scheme_call(WebKitURISchemeRequest* request, const char* message) {
  finish(request, SchemeResultKind::error, message);
}

void serve_scheme_call(WebKitURISchemeRequest* request, std::string_view command,
                       const SchemeCallHandler& handler) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method == nullptr || std::strcmp(method, "POST") != 0) {
    refuse_scheme_call(request, "Malformed command message: calls are posted");
    return;
  }
  // Bounded before a header is read: the arguments would be decoded and parsed.
  if (auto refusal = oversized_headers(webkit_uri_scheme_request_get_http_headers(request))) {
    std::fprintf(stderr, "[bridge] refused a call whose headers are too large\n");
    finish(request, SchemeResultKind::error, refusal->message, {}, refusal->status);
    return;
  }
  // The handler may keep the call after this function returns, so the command and headers are
  // copied out of the request.
  SchemeRequest call;
  call.command = std::string(command);
  call.encoded_args = header(request, kSchemeArgsHeader);
  call.body_arg = header(request, kSchemeBodyHeader);
  call.part = header(request, kSchemePartHeader);
  call.parts = header(request, kSchemePartsHeader);
  call.splice = header(request, kSchemeSpliceHeader);
  call.accept = header(request, kSchemeAcceptHeader);
  // The body is read where the call is taken in, not here on the UI thread.
  std::shared_ptr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request),
                                     [](GInputStream* s) {
                                       // A shared_ptr with its own deleter calls it for a null
                                       // pointer too, which is what a request without a body
                                       // gives.
                                       if (s) g_object_unref(s);
                                     });
  // The closure shares ownership of the stream, so it stays readable for as long as the handler
  // keeps the call. Meant for one use: a second read would start at the end and return an empty
  // text.
  call.read_body = [body]() { return read_all(body.get()); };
  // Keeps the request alive until deliver_answer has finished it. The refusals above need no such
  // reference, as they finish the request before returning.
  g_object_ref(request);
  SchemeReply reply = [request](SchemeResultKind kind, std::string text, SchemeFileNote note) {
    g_main_context_invoke(nullptr, deliver_answer,
                          new PendingAnswer{request, kind, std::move(text), std::move(note)});
  };
  handler(std::move(call), std::move(reply));
}

}  // namespace tessaro::platform
