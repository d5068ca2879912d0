#include "update/update_client.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "net/url.hpp"
#include "update/update_url.hpp"

namespace tessaro {

namespace {

constexpr const char* kTooMany = "too many redirects for an update download";

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Spreads one limit over every hop of the exchange.
class Deadline {
 public:
  explicit Deadline(std::optional<std::chrono::seconds> total) {
    if (total) end_ = std::chrono::steady_clock::now() + *total;
  }
  // The limit for the next hop: what remains, at least one second (curl's unit).
  std::optional<std::chrono::seconds> remaining() const {
    if (!end_) return std::nullopt;
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(*end_ - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::seconds(1));
  }

 private:
  std::optional<std::chrono::steady_clock::time_point> end_;
};

}  // namespace

RedirectDecision decide_redirect(const std::string& current_url, const HttpResponse& head,
                                 int followed) {
  if (!is_redirect_status(head.status)) return {};
  const auto location = head.location();
  if (!location) return {};
  const auto base = parse_url(current_url);
  if (!base) return {};
  const auto target = parse_url(*location, &*base);
  if (!target || !is_update_host_https(*target)) return {};
  if (followed >= UpdateClient::kMaxRedirects) return {RedirectDecision::Kind::too_many, {}};
  return {RedirectDecision::Kind::follow, serialize(*target)};
}

Result<HttpResponse> UpdateClient::send(HttpRequest request) {
  const Deadline deadline(request.total_timeout);
  for (int followed = 0;; ++followed) {
    request.total_timeout = deadline.remaining();
    auto response = http_.send(request);
    if (!response) return response;
    const RedirectDecision next = decide_redirect(request.url, *response, followed);
    if (next.kind == RedirectDecision::Kind::answer) return response;
    if (next.kind == RedirectDecision::Kind::too_many) return fail(kTooMany);
    request.url = next.next_url;
  }
}

Result<HttpResponse> UpdateClient::send_streaming(HttpRequest request,
                                                  const HttpStreamHandlers& handlers) {
  const Deadline deadline(request.total_timeout);
  for (int followed = 0;; ++followed) {
    request.total_timeout = deadline.remaining();
    RedirectDecision next;
    // A redirect that is followed (or refused as one too many) ends its own transfer at the
    // head; its body is never handed on.
    HttpStreamHandlers hop;
    hop.on_head = [&](const HttpResponse& head) {
      next = decide_redirect(request.url, head, followed);
      if (next.kind != RedirectDecision::Kind::answer) return false;
      return handlers.on_head ? handlers.on_head(head) : true;
    };
    hop.on_body = [&](std::string_view piece) {
      return handlers.on_body ? handlers.on_body(piece) : true;
    };
    auto response = http_.send_streaming(request, hop);
    if (next.kind == RedirectDecision::Kind::too_many) return fail(kTooMany);
    if (next.kind == RedirectDecision::Kind::answer) return response;
    request.url = next.next_url;
  }
}

Result<UpdateClient> update_client(HttpClient& http) {
  // The shared client is built once at start-up; nothing here can fail any more, but the
  // result keeps the call sites' "Failed to build HTTP client" path in one place.
  return UpdateClient(http);
}

}  // namespace tessaro
