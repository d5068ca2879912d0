// The HTTP client of update traffic: the shared client plus the update host's redirect rule.
// A redirect is followed only to https on the update host, at most four times; any other
// redirect answer is returned as the answer.
#pragma once

#include <string>

#include "base/result.hpp"
#include "net/http_client.hpp"

namespace tessaro {

// What to do with one answer.
struct RedirectDecision {
  enum class Kind { answer, follow, too_many };
  Kind kind = Kind::answer;
  std::string next_url;  // serialised, when following
};

// `followed` redirects were followed before this answer.
RedirectDecision decide_redirect(const std::string& current_url, const HttpResponse& head,
                                 int followed);

class UpdateClient {
 public:
  static constexpr int kMaxRedirects = 4;

  explicit UpdateClient(HttpClient& http) : http_(http) {}

  // The whole answer in memory. A `total_timeout` of the request covers every hop together.
  Result<HttpResponse> send(HttpRequest request);

  // The answer piece by piece: only the final answer reaches `handlers`.
  Result<HttpResponse> send_streaming(HttpRequest request, const HttpStreamHandlers& handlers);

 private:
  HttpClient& http_;
};

// Builds the update client over the shared client.
Result<UpdateClient> update_client(HttpClient& http);

}  // namespace tessaro
