// The HTTP client of every service call (language models, speech service, update host).
//
// One `HttpClient` is shared by the whole core and may be used from several threads at once:
// every request runs on its own curl easy handle, taken from the idle ones when there is one (its
// open connections are reused; those idle for more than 90 s are closed); TLS sessions and DNS
// answers are shared through a curl share object.
//
// Behaviour of every request:
// - connect timeout 30 s (it covers the TLS handshake); no limit on the whole exchange unless
//   the request sets `total_timeout`; `stall_timeout` aborts a transfer that stopped moving;
// - HTTPS only, except plain HTTP to a loopback address where the request says so;
// - redirects are never followed: a 3xx answer is returned with its status and `location()`;
// - HTTP/1.1, so a streamed request body is sent with chunked transfer encoding and no length
//   (unless the request gives `body_length`);
//   `Expect: 100-continue` is never sent;
// - a header value with a control character other than tab is not sent: the result's error is
//   "the value of header <name> contains a control character";
// - a transport failure (no connection, TLS failure, timeout) is the error text of the result,
//   worded by curl; callers embed it in their own message. A status outside 200-299 is NOT an
//   error here: the caller reads `status`.
// Keys travel only in the headers the caller sets; nothing of a request is logged.
//
// Test builds (TESSARO_TESTING) can send production host names to loopback servers without
// changing any address: the endpoint map is read from the environment when the client is built
// and can be replaced by tests with `set_test_endpoints`:
//   TESSARO_TEST_CONNECT_TO="api.openai.com:443:127.0.0.1:41234,api.anthropic.com:443:127.0.0.1:41234"
//       (comma-separated curl CONNECT_TO entries "host:port:connect-host:connect-port")
//   TESSARO_TEST_CA_FILE=/tmp/x/ca.pem
//       (PEM file of the certificate authority to trust instead of the system's)
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace tessaro {

struct HttpHeader {
  std::string name;
  std::string value;
};

// Fills `buffer` (at most 4096 bytes) with the next piece of a streamed request body and
// answers the number of bytes written; 0 ends the body. A failure aborts the request and its
// text becomes the request's error.
using HttpBodyReader = std::function<Result<std::size_t>(std::span<char> buffer)>;

// False when `value` holds a control character other than tab: as an HTTP header value it
// would split the request or be cut short, so such a request is refused instead of sent.
bool valid_header_value(std::string_view value);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  // At most one of the two bodies; neither means no body.
  std::optional<std::string> body;
  HttpBodyReader body_reader;
  // The length of `body_reader`'s body when it is known before sending: announced as
  // Content-Length instead of chunked encoding, which some servers on this machine do not read.
  // The reader must then give exactly this many bytes.
  std::optional<std::uint64_t> body_length;
  // Limit on the whole exchange (connect, send, wait, receive); none by default.
  std::optional<std::chrono::seconds> total_timeout;
  // Abort when the transfer stalls: less than one byte a second (curl measures over a few
  // seconds) in either direction for this long.
  std::optional<std::chrono::seconds> stall_timeout;
  // A buffered answer longer than this fails the request instead of filling memory, with the
  // error "the answer is larger than <n> MB". An answer with a status outside 200-299 is not a
  // failure: its body is cut at the limit and the transfer ends there.
  std::optional<std::uint64_t> max_response_bytes;
  // A server on this machine (a local language model): plain HTTP, no proxy, and only when the
  // address is a loopback one (`is_loopback_host`); anything else fails before a byte is sent.
  // Every other request is HTTPS only. When nothing listens there, the error is
  // `kNothingListening`.
  bool plain_loopback = false;
  // Set from another thread to end the transfer within about a second; the request then fails
  // with `kCancelledByUser`. For requests a user may stop while they run for hours.
  std::shared_ptr<const std::atomic<bool>> cancel;
};

// The error of a request whose `cancel` flag was set.
inline constexpr std::string_view kCancelledByUser = "cancelled";

// The error of a `plain_loopback` request when the connection was refused.
inline constexpr std::string_view kNothingListening = "nothing listens at this address";

struct HttpResponse {
  int status = 0;
  std::vector<HttpHeader> headers;  // of the final answer, in arrival order
  std::string body;                 // empty for streamed answers

  // The last header of that name (names compare case-insensitively), value trimmed.
  std::optional<std::string> header(std::string_view name) const;
  std::optional<std::uint64_t> content_length() const;
  std::optional<std::string> location() const { return header("location"); }
};

// Callbacks of a streamed answer, called on the requesting thread. `on_head` comes once, after
// the status line and headers of the final answer and before any body piece. Answering false
// from either aborts the transfer; the request then fails with the text "aborted by the caller"
// (the caller knows why it stopped and words its own message).
struct HttpStreamHandlers {
  std::function<bool(const HttpResponse& head)> on_head;
  std::function<bool(std::string_view piece)> on_body;
};

class HttpClient {
 public:
  static constexpr std::chrono::seconds kConnectTimeout{30};
  static constexpr std::chrono::seconds kIdleConnectionLimit{90};
  static constexpr std::size_t kUploadPieceLimit = 4096;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and collects the whole answer in memory.
  Result<HttpResponse> send(const HttpRequest& request);

  // Sends the request and hands the answer to `handlers` piece by piece; the returned
  // response carries status and headers, no body.
  Result<HttpResponse> send_streaming(const HttpRequest& request,
                                      const HttpStreamHandlers& handlers);

  // Ends every transfer in flight within about a second (they fail with "the application is
  // closing") and fails every later request at once. For the end of the application: a
  // transfer must not outlive the window, nor an upload or a download run on unseen.
  void abort_all();

#ifdef TESSARO_TESTING
  // Replaces the endpoint map and the trusted authority (empty: the system's).
  void set_test_endpoints(std::vector<std::string> connect_to, std::string ca_file);
#endif

 private:
  static constexpr std::size_t kIdleHandleLimit = 8;
  void* take_handle();             // a curl easy handle, or null
  void return_handle(void* curl);  // keeps it for the next request, or ends it
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace tessaro
