#include "platform/linux/media_stream.hpp"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/scheme_limits.hpp"

namespace tessaro::platform {
namespace {

constexpr std::string_view kPreviewPath = "__preview";

// A media response is never a page: it cannot run script even when opened as a document, and
// its type is never guessed from its bytes.
constexpr const char* kMediaPolicy = "default-src 'none'; sandbox";

// An input stream over `length` bytes of a file from `offset`, read with pread so no shared
// file position is involved. GInputStream runs these reads on its worker threads when WebKit
// reads asynchronously, so the UI thread never waits for the disk.
struct RangeStream {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent, and the casts below rely on that.
  GInputStream parent_instance;
  // Owned by the stream once range_stream_new has set it; -1 means there is nothing to close.
  int fd;
  guint64 offset;
  guint64 remaining;
};

struct RangeStreamClass {
  GInputStreamClass parent_class;
};

GType range_stream_get_type();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
G_DEFINE_TYPE(RangeStream, range_stream, G_TYPE_INPUT_STREAM)
#pragma GCC diagnostic pop

gssize range_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                         GError** error) {
  auto* self = reinterpret_cast<RangeStream*>(stream);
  if (self->remaining == 0) return 0;
  // Keeps a read inside the range: with 300 bytes remaining, a request for 4096 becomes 300, and
  // the next call returns 0 as the end.
  if (count > self->remaining) count = static_cast<gsize>(self->remaining);
  while (true) {
    const ssize_t got = ::pread(self->fd, buffer, count, static_cast<off_t>(self->offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because the calls that build the error may change errno.
      const int code = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "%s", std::strerror(code));
      return -1;
    }
    // A file that shrank while playing ends the stream early rather than reading past its end.
    if (got == 0) self->remaining = 0;
    // Both move together, so offset + remaining stays at the end of the range: from 1000 and 500,
    // a read of 200 leaves 1200 and 300.
    self->offset += static_cast<guint64>(got);
    self->remaining -= static_cast<guint64>(got);
    return got;
  }
}

gboolean range_stream_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<RangeStream*>(stream);
  if (self->fd >= 0) ::close(self->fd);
  // Marks the descriptor as gone, so that finalize does not close the same number again after
  // another open has reused it.
  self->fd = -1;
  return TRUE;
}

void range_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<RangeStream*>(object);
  if (self->fd >= 0) ::close(self->fd);
  self->fd = -1;
  G_OBJECT_CLASS(range_stream_parent_class)->finalize(object);
}

void range_stream_class_init(RangeStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = range_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = range_stream_close;
  G_OBJECT_CLASS(klass)->finalize = range_stream_finalize;
}

void range_stream_init(RangeStream* self) {
  // GObject hands over zeroed memory, and 0 is a valid descriptor; -1 keeps finalize from closing
  // it if no file was ever set.
  self->fd = -1;
  self->offset = 0;
  self->remaining = 0;
}

// Takes over `fd`: closing or finalizing the stream closes it. The values are set after
// construction, so nothing may read before this returns.
GInputStream* range_stream_new(int fd, guint64 offset, guint64 length) {
  auto* self = static_cast<RangeStream*>(g_object_new(range_stream_get_type(), nullptr));
  self->fd = fd;
  self->offset = offset;
  self->remaining = length;
  return G_INPUT_STREAM(self);
}

// An input stream over an answer still being made (MediaFeed). WebKit reads it on GIO's worker
// threads, so a read may wait for the next bytes; a cancelled load ends the wait. Dropped before
// its end (the page stopped reading: another clip, the player closed, the page gone), it
// abandons the making.
struct FeedStream {
  GInputStream parent_instance;
  std::shared_ptr<MediaFeed>* feed;
};

struct FeedStreamClass {
  GInputStreamClass parent_class;
};

GType feed_stream_get_type();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
G_DEFINE_TYPE(FeedStream, feed_stream, G_TYPE_INPUT_STREAM)
#pragma GCC diagnostic pop

gssize feed_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                        GError** error) {
  auto* self = reinterpret_cast<FeedStream*>(stream);
  const std::ptrdiff_t got = (*self->feed)->read(static_cast<char*>(buffer), count, [&] {
    return cancellable != nullptr && g_cancellable_is_cancelled(cancellable);
  });
  if (got >= 0) return static_cast<gssize>(got);
  if (cancellable != nullptr && g_cancellable_is_cancelled(cancellable)) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
  } else {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the preview could not be made");
  }
  return -1;
}

gboolean feed_stream_close(GInputStream* stream, GCancellable*, GError**) {
  (*reinterpret_cast<FeedStream*>(stream)->feed)->abandon();
  return TRUE;
}

void feed_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<FeedStream*>(object);
  (*self->feed)->abandon();
  delete self->feed;
  self->feed = nullptr;
  G_OBJECT_CLASS(feed_stream_parent_class)->finalize(object);
}

void feed_stream_class_init(FeedStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = feed_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = feed_stream_close;
  G_OBJECT_CLASS(klass)->finalize = feed_stream_finalize;
}

void feed_stream_init(FeedStream* self) { self->feed = nullptr; }

GInputStream* feed_stream_new(std::shared_ptr<MediaFeed> feed) {
  auto* self = static_cast<FeedStream*>(g_object_new(feed_stream_get_type(), nullptr));
  self->feed = new std::shared_ptr<MediaFeed>(std::move(feed));
  return G_INPUT_STREAM(self);
}

const char* reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

// Consumes `stream` and `headers`, so callers must not use or release either afterwards. `length`
// is the number of bytes the stream will give.
void finish(WebKitURISchemeRequest* request, int status, GInputStream* stream, gint64 length,
            const char* type, SoupMessageHeaders* headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason_of(status));
  // Replace rather than append, so each of these headers has one value even if the caller had
  // already set it.
  soup_message_headers_replace(headers, "Content-Type", type);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_replace(headers, "Content-Security-Policy", kMediaPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_text(WebKitURISchemeRequest* request, int status, const std::string& message,
                 SoupMessageHeaders* headers) {
  // The text is copied to the heap because WebKit may read it after the caller's string is gone;
  // the copy is deleted with the last reference to the bytes.
  auto* owned = new std::string(message);
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  finish(request, status, stream, length, "text/plain; charset=utf-8", headers);
}

// Returns the text between "?" and "#", or an empty string when there is none. The fragment is cut
// first, since a "?" after "#" belongs to it: "a?x=1#b?c" gives "x=1".
std::string query_of(const char* uri) {
  if (uri == nullptr) return {};
  std::string_view text(uri);
  const auto fragment = text.find('#');
  if (fragment != std::string_view::npos) text = text.substr(0, fragment);
  const auto question = text.find('?');
  return question == std::string_view::npos ? std::string()
                                            : std::string(text.substr(question + 1));
}

}  // namespace

void refuse_media(WebKitURISchemeRequest* request, int status, const char* message) {
  finish_text(request, status, message, soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
}

namespace {

void send_media(WebKitURISchemeRequest* request, MediaResponse& answer) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (answer.status != 200) {
    finish_text(request, answer.status, answer.message, headers);
    return;
  }
  if (answer.feed) {
    // Sent as ffmpeg writes it: no length is known until it ends.
    soup_message_headers_replace(headers, "X-Tessaro-Preview", "streamed");
    finish(request, answer.status, feed_stream_new(std::move(answer.feed)), -1,
           answer.content_type.c_str(), headers);
    return;
  }
  const std::string length_text = std::to_string(answer.length);
  soup_message_headers_replace(headers, "Content-Length", length_text.c_str());
  GInputStream* stream = range_stream_new(answer.take_fd(), answer.offset, answer.length);
  finish(request, answer.status, stream, static_cast<gint64>(answer.length),
         answer.content_type.c_str(), headers);
}

// One preview request from the moment it is taken until it is answered. It holds a reference
// to the request and is only ever destroyed on the UI thread, as WebKit's objects ask.
struct PreviewJob {
  WebKitURISchemeRequest* request;
  MediaHandler handler;
  std::string query;
  std::optional<MediaResponse> answer;

  PreviewJob(WebKitURISchemeRequest* asked, MediaHandler answer_with)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(asked))),
        handler(std::move(answer_with)),
        query(query_of(webkit_uri_scheme_request_get_uri(asked))) {}
  PreviewJob(const PreviewJob&) = delete;
  PreviewJob& operator=(const PreviewJob&) = delete;
  ~PreviewJob() { g_object_unref(request); }
};

gboolean deliver_preview(gpointer data) {
  std::unique_ptr<PreviewJob> job(static_cast<PreviewJob*>(data));
  if (job->answer) {
    send_media(job->request, *job->answer);
  } else {
    refuse_media(job->request, 500, "The media could not be prepared");
  }
  return G_SOURCE_REMOVE;
}

// Runs on a thread of its own: a cut keeps it busy for seconds, and the slots keep the number
// of such threads small.
void cut_and_deliver(std::unique_ptr<PreviewJob> job, const std::shared_ptr<JobSlots>& slots) {
  job->answer.emplace(job->handler(job->query));
  // A streamed cut holds its slot until ffmpeg has ended, as a whole one does while it is cut.
  const std::shared_ptr<MediaFeed> feed = job->answer->feed;
  g_main_context_invoke(nullptr, deliver_preview, job.release());
  if (feed) feed->wait_written();
  slots->finished();
}

}  // namespace

bool is_preview_path(std::string_view path) { return path == kPreviewPath; }

void serve_media_in_background(WebKitURISchemeRequest* request, MediaHandler handler,
                               const std::shared_ptr<JobSlots>& slots) {
  if (auto refusal = oversized_headers(webkit_uri_scheme_request_get_http_headers(request))) {
    std::fprintf(stderr, "[media] refused a preview whose headers are too large\n");
    refuse_media(request, refusal->status, refusal->message);
    return;
  }
  // Held here until the job starts, so a job dropped unstarted (refused, or left waiting at
  // the end) releases its request where it was taken, on the UI thread.
  auto held = std::make_shared<std::unique_ptr<PreviewJob>>(
      std::make_unique<PreviewJob>(request, std::move(handler)));
  const auto admission = slots->submit([held, slots] {
    PreviewJob* job = held->release();
    try {
      std::thread([job, slots] {
        cut_and_deliver(std::unique_ptr<PreviewJob>(job), slots);
      }).detach();
    } catch (const std::system_error& error) {
      std::fprintf(stderr, "[media] no thread for a preview: %s\n", error.what());
      slots->finished();
      g_main_context_invoke(nullptr, deliver_preview, job);
    }
  });
  if (admission == JobSlots::Admission::refused && *held) {
    refuse_media(request, 429, kPreviewsBusyMessage);
  }
}

}  // namespace tessaro::platform
