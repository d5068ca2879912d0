#include "net/http_client.hpp"

#include "net/answer_limits.hpp"
#include "net/loopback_address.hpp"
#include "net/url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace tessaro {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

#ifdef TESSARO_TESTING
std::vector<std::string> split_commas(const char* text) {
  std::vector<std::string> out;
  if (text == nullptr) return out;
  std::string_view rest(text);
  while (!rest.empty()) {
    auto comma = rest.find(',');
    auto item = trim(rest.substr(0, comma));
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}
#endif

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (iequals(it->name, name)) return it->value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::content_length() const {
  auto value = header("content-length");
  if (!value || value->empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (ec != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return n;
}

// The curl share object and its locks (one mutex per kind of shared data), and the easy handles
// between requests. Connections are not shared through the share object: curl does not support
// that across threads. Each idle handle keeps its own open connections for the next request.
struct HttpClient::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_mutex;
  std::vector<CURL*> idle;
  std::atomic<bool> aborting{false};
#ifdef TESSARO_TESTING
  std::mutex test_mutex;
  std::vector<std::string> connect_to;
  std::string ca_file;
#endif

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Shared*>(self)->locks[data].unlock();
  }
};

HttpClient::HttpClient() : shared_(std::make_unique<Shared>()) {
  global_init_once();
  shared_->share = curl_share_init();
  if (shared_->share != nullptr) {
    curl_share_setopt(shared_->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(shared_->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(shared_->share, CURLSHOPT_USERDATA, shared_.get());
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
#ifdef TESSARO_TESTING
  shared_->connect_to = split_commas(std::getenv("TESSARO_TEST_CONNECT_TO"));
  if (const char* ca = std::getenv("TESSARO_TEST_CA_FILE")) shared_->ca_file = ca;
#endif
}

HttpClient::~HttpClient() {
  for (CURL* curl : shared_->idle) curl_easy_cleanup(curl);
  if (shared_->share != nullptr) curl_share_cleanup(shared_->share);
}

void* HttpClient::take_handle() {
  {
    std::lock_guard guard(shared_->idle_mutex);
    if (!shared_->idle.empty()) {
      CURL* curl = shared_->idle.back();
      shared_->idle.pop_back();
      return curl;
    }
  }
  return curl_easy_init();
}

void HttpClient::return_handle(void* curl) {
  // Forget this request's options (they point into its stack frame); open connections stay.
  curl_easy_reset(curl);
  {
    std::lock_guard guard(shared_->idle_mutex);
    if (shared_->idle.size() < kIdleHandleLimit) {
      shared_->idle.push_back(curl);
      return;
    }
  }
  curl_easy_cleanup(curl);
}

void HttpClient::abort_all() { shared_->aborting = true; }

#ifdef TESSARO_TESTING
void HttpClient::set_test_endpoints(std::vector<std::string> connect_to, std::string ca_file) {
  std::lock_guard guard(shared_->test_mutex);
  shared_->connect_to = std::move(connect_to);
  shared_->ca_file = std::move(ca_file);
}
#endif

namespace {

constexpr const char* kClosingMessage = "the application is closing";

// State of one transfer, reached from curl's callbacks.
struct Transfer {
  const HttpRequest* request = nullptr;
  const std::atomic<bool>* aborting = nullptr;
  const HttpStreamHandlers* stream = nullptr;  // null: buffer the body
  HttpResponse response;
  bool head_delivered = false;
  bool aborted_by_caller = false;
  bool error_body_cut = false;         // a refusal's body passed the cap; what came is kept
  std::optional<std::string> failure;  // our own reason to stop, wins over curl's text
  std::size_t upload_offset = 0;       // into a buffered request body

  // A header block ends with an empty line; 1xx blocks are followed by the real one.
  bool deliver_head() {
    if (head_delivered) return true;
    head_delivered = true;
    if (stream != nullptr && stream->on_head) {
      if (!stream->on_head(response)) {
        aborted_by_caller = true;
        return false;
      }
    }
    return true;
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t total = size * count;
  std::string_view line(data, total);
  if (line.starts_with("HTTP/")) {
    // A new answer starts (after an interim 1xx one): forget the headers seen so far.
    t->response.headers.clear();
    t->response.status = 0;
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      int status = 0;
      auto code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), status);
      t->response.status = status;
    }
    return total;
  }
  auto trimmed = trim(line);
  if (trimmed.empty()) {
    if (t->response.status >= 200 && !t->deliver_head()) return 0;
    return total;
  }
  auto colon = trimmed.find(':');
  if (colon != std::string_view::npos) {
    t->response.headers.push_back({std::string(trim(trimmed.substr(0, colon))),
                                   std::string(trim(trimmed.substr(colon + 1)))});
  }
  return total;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t total = size * count;
  if (!t->deliver_head()) return 0;
  if (t->stream != nullptr) {
    if (t->stream->on_body && !t->stream->on_body(std::string_view(data, total))) {
      t->aborted_by_caller = true;
      return 0;
    }
    return total;
  }
  const auto& limit = t->request->max_response_bytes;
  if (limit && t->response.body.size() + total > *limit) {
    const int status = t->response.status;
    if (status >= 200 && status <= 299) {
      t->failure = answer_too_large(*limit);
      return 0;
    }
    // A refusal is still worth its status; its body is only ever quoted in part.
    t->response.body.append(data, static_cast<std::size_t>(*limit - t->response.body.size()));
    t->error_body_cut = true;
    return 0;
  }
  try {
    t->response.body.append(data, total);
  } catch (const std::bad_alloc&) {
    t->failure = "not enough memory for the answer";
    return 0;
  }
  return total;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t room = std::min(size * count, HttpClient::kUploadPieceLimit);
  if (t->request->body_reader) {
    auto got = t->request->body_reader(std::span<char>(buffer, room));
    if (!got) {
      t->failure = got.error();
      return CURL_READFUNC_ABORT;
    }
    return std::min(*got, room);
  }
  const std::string& body = *t->request->body;
  const std::size_t n = std::min(room, body.size() - t->upload_offset);
  std::memcpy(buffer, body.data() + t->upload_offset, n);
  t->upload_offset += n;
  return n;
}

// Called by curl about once a second even while nothing moves (a server that stopped reading an
// upload, an answer that stalls), so the end of the application or a user's cancel stops it.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->cancel && t->request->cancel->load()) {
    t->failure = std::string(kCancelledByUser);
    return 1;
  }
  if (!t->aborting->load()) return 0;
  t->failure = kClosingMessage;
  return 1;
}

// Rewinding is needed when curl re-sends on a reused connection that turned out dead.
int on_seek(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->body_reader || origin != SEEK_SET || offset < 0 ||
      static_cast<std::size_t>(offset) > t->request->body->size()) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  t->upload_offset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

struct RequestLists {
  curl_slist* headers = nullptr;
  curl_slist* connect_to = nullptr;
  ~RequestLists() {
    curl_slist_free_all(headers);
    curl_slist_free_all(connect_to);
  }
};

}  // namespace

Result<HttpResponse> HttpClient::send(const HttpRequest& request) {
  return send_streaming(request, HttpStreamHandlers{});
}

bool valid_header_value(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

Result<HttpResponse> HttpClient::send_streaming(const HttpRequest& request,
                                                const HttpStreamHandlers& handlers) {
  // Keys travel in headers as they were entered; a line break in one would split the request.
  for (const auto& header : request.headers) {
    if (!valid_header_value(header.value)) {
      return fail("the value of header " + header.name + " contains a control character");
    }
  }
  if (request.plain_loopback) {
    auto url = parse_url(request.url);
    if (!url || url->scheme != "http" || !is_loopback_host(*url)) {
      return fail("plain HTTP is only sent to an address on this machine");
    }
  }
  if (shared_->aborting) return fail(kClosingMessage);
  CURL* c = take_handle();
  if (c == nullptr) return fail("could not start a transfer");
  RequestLists h;
  // Declared after the lists, so the handle is reset before the lists it points to are freed.
  struct Lease {
    HttpClient& client;
    CURL* curl;
    ~Lease() { client.return_handle(curl); }
  } lease{*this, c};
  Transfer t;
  t.request = &request;
  t.aborting = &shared_->aborting;
  const bool streamed = handlers.on_head || handlers.on_body;
  t.stream = streamed ? &handlers : nullptr;

  char error_buffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.plain_loopback ? "http" : "https");
  // A proxy would carry a request meant for this machine elsewhere.
  if (request.plain_loopback) curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Behind a proxy, its "200 Connection established" is not the server's answer.
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, static_cast<long>(kIdleConnectionLimit.count()));
  if (request.total_timeout) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.total_timeout->count()));
  }
  if (request.stall_timeout) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout->count()));
  }
  if (shared_->share != nullptr) curl_easy_setopt(c, CURLOPT_SHARE, shared_->share);

#ifdef TESSARO_TESTING
  std::string ca_file;
  {
    std::lock_guard guard(shared_->test_mutex);
    for (const auto& entry : shared_->connect_to) {
      h.connect_to = curl_slist_append(h.connect_to, entry.c_str());
    }
    ca_file = shared_->ca_file;
  }
  if (h.connect_to != nullptr) {
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, h.connect_to);
    // A proxy from the environment would carry the request away from the loopback server.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  }
  if (!ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
#endif

  for (const auto& header : request.headers) {
    std::string line = header.name + ": " + header.value;
    if (header.value.empty()) line = header.name + ";";  // curl's form of an empty value
    h.headers = curl_slist_append(h.headers, line.c_str());
  }
  // Waiting for "100 Continue" only delays uploads; some servers never send it.
  h.headers = curl_slist_append(h.headers, "Expect:");

  const bool has_body = request.body.has_value() || static_cast<bool>(request.body_reader);
  if (has_body) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &on_read);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, &on_seek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &t);
    if (request.body_reader && request.body_length) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(*request.body_length));
    } else if (request.body_reader) {
      h.headers = curl_slist_append(h.headers, "Transfer-Encoding: chunked");
    } else {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body->size()));
    }
    if (request.method != "POST")
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);

  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  if (t.failure) return fail(*t.failure);
  if (t.aborted_by_caller) return fail("aborted by the caller");
  if (code == CURLE_COULDNT_CONNECT && request.plain_loopback) {
    return fail(std::string(kNothingListening));
  }
  if (code != CURLE_OK && !t.error_body_cut) {
    return fail(error_buffer[0] != '\0' ? std::string(error_buffer)
                                        : std::string(curl_easy_strerror(code)));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  t.response.status = static_cast<int>(status);
  // An answer without a body never reaches the body callback.
  if (!t.deliver_head()) return fail("aborted by the caller");
  return std::move(t.response);
}

}  // namespace tessaro
