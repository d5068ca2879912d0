/*
 * Builds the HTTP request for each language-model service, sends it and picks the answer text out
 * of the reply. A `Prompt` passes through a `build_*` function into `send_and_parse`, or through
 * `local_exchange` for the server on this machine, and comes back as JSON that the matching
 * `extract_*` function reads. Both senders apply the same time and size limits and turn any status
 * outside 200-299 into a failure. The extractors treat the reply's shape as unknown and check each
 * level before going deeper.
 */
#include "ai/providers.hpp"

#include <array>

#include "base/json_read.hpp"
#include "net/answer_limits.hpp"
#include "net/loopback_address.hpp"
#include "net/reason_phrase.hpp"

namespace tessaro {

namespace {

// The ids that may become part of the request path in `build_google_request`; a new model has to
// be added here before it can be used.
constexpr std::array<std::string_view, 2> kGoogleModels = {"gemini-3.1-pro-preview",
                                                           "gemini-3-flash-preview"};

std::string https(std::string_view host, std::string_view path) {
  return "https://" + std::string(host) + std::string(path);
}

HttpRequest json_post(std::string url, Json body) {
  HttpRequest req;
  req.method = "POST";
  req.url = std::move(url);
  req.headers.push_back({"content-type", "application/json"});
  req.body = body.dump();
  return req;
}

// The shared path of the three remote services; `label` only words the failures. The request is
// taken by value because the limits are filled in here, which keeps the builders free of them.
Result<Json> send_and_parse(HttpClient& http, HttpRequest req, std::string_view label,
                            const ProviderLimits& limits) {
  req.stall_timeout = limits.stall_limit;
  req.max_response_bytes = kModelAnswerLimit;
  auto res = http.send(req);
  if (!res) return fail(std::string(label) + " request failed: " + res.error());
  // Checked before parsing, because an error body need not be JSON: it is quoted as text in the
  // message. A 302 or a 429 ends here as well.
  if (res->status < 200 || res->status > 299) {
    return fail(std::string(label) + " error (" + status_line(res->status) +
                "): " + quoted_body(res->body));
  }
  auto parsed = parse_json_bounded(res->body);
  if (!parsed)
    return fail("Failed to parse " + std::string(label) + " response: " + parsed.error());
  return parsed;
}

// Null when `object` is not a JSON object or lacks the member, so lookups can be chained without
// testing each type first. A member holding JSON null still gives a pointer, which is why callers
// also check the type. The pointer refers into `object` and is valid only as long as that lives.
const Json* member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Accepts the null that `member` may return; an empty array gives null too, since `front()` needs
// at least one element.
const Json* first_element(const Json* array) {
  if (array == nullptr || !array->is_array() || array->empty()) return nullptr;
  return &array->front();
}

}  // namespace

// Compares the whole id, case included: "Gemini-3-flash-preview" is refused.
bool is_allowed_google_model(std::string_view model) {
  for (auto allowed : kGoogleModels) {
    if (model == allowed) return true;
  }
  return false;
}

HttpRequest build_anthropic_request(std::string_view key, const Prompt& p) {
  // The system text is a member of its own here, while the chat format of the OpenAI and local
  // requests carries it as the first message.
  Json body = {{"model", p.model},
               {"max_tokens", p.max_tokens},
               {"system", p.system},
               {"messages", Json::array({{{"role", "user"}, {"content", p.user}}})}};
  HttpRequest req = json_post(https(kAnthropicHost, "/v1/messages"), std::move(body));
  req.headers.push_back({"x-api-key", std::string(key)});
  req.headers.push_back({"anthropic-version", "2023-06-01"});
  return req;
}

HttpRequest build_openai_request(std::string_view key, const Prompt& p) {
  Json body = {{"model", p.model},
               {"messages", Json::array({{{"role", "system"}, {"content", p.system}},
                                         {{"role", "user"}, {"content", p.user}}})},
               {"max_completion_tokens", p.max_tokens}};
  HttpRequest req = json_post(https(kOpenAiHost, "/v1/chat/completions"), std::move(body));
  req.headers.push_back({"Authorization", "Bearer " + std::string(key)});
  return req;
}

Result<HttpRequest> build_google_request(std::string_view key, const Prompt& p) {
  // Comes before the id is joined into the URL below.
  if (!is_allowed_google_model(p.model)) {
    return fail("Unsupported Google model: " + std::string(p.model));
  }
  // The brace levels matter: `{{"text", x}}` inside `Json::array` makes the object {"text": x},
  // and with one level less it would become the array ["text", x].
  Json body = {{"systemInstruction", {{"parts", Json::array({{{"text", p.system}}})}}},
               {"contents", Json::array({{{"parts", Json::array({{{"text", p.user}}})}}})},
               {"generationConfig", {{"maxOutputTokens", p.max_tokens}}}};
  HttpRequest req =
      json_post(https(kGoogleHost, "/v1beta/models/" + std::string(p.model) + ":generateContent"),
                std::move(body));
  req.headers.push_back({"x-goog-api-key", std::string(key)});
  return req;
}

HttpRequest build_local_request(const Url& base, const Prompt& p) {
  // "max_tokens" rather than OpenAI's newer name: every OpenAI-compatible server reads it.
  Json body = {{"model", p.model},
               {"messages", Json::array({{{"role", "system"}, {"content", p.system}},
                                         {{"role", "user"}, {"content", p.user}}})},
               {"max_tokens", p.max_tokens},
               {"stream", false}};
  // `stream` is false because `local_request` parses the body as a single JSON document, which an
  // answer sent in pieces would not be.
  HttpRequest req = json_post(local_endpoint(base, "/chat/completions"), std::move(body));
  req.plain_loopback = true;
  return req;
}

// Stops before parsing, so a caller that needs only the status gets the reply even when its body
// is not JSON.
Result<HttpResponse> local_exchange(HttpClient& http, const Url& base, const Prompt& prompt,
                                    const ProviderLimits& limits) {
  HttpRequest req = build_local_request(base, prompt);
  req.stall_timeout = limits.stall_limit;
  req.max_response_bytes = kModelAnswerLimit;
  auto res = http.send(req);
  if (!res) {
    // This one error gets its own message with the address, since the likely remedy is to start
    // the server or correct the setting; other transport errors keep their text.
    if (res.error() == kNothingListening) {
      return fail("Could not reach the local model at " + serialize(base));
    }
    return fail("Local model request failed: " + res.error());
  }
  if (res->status < 200 || res->status > 299) {
    return fail("Local model error (" + status_line(res->status) + "): " + quoted_body(res->body));
  }
  return res;
}

Result<Json> local_request(HttpClient& http, const Url& base, const Prompt& prompt,
                           const ProviderLimits& limits) {
  auto res = local_exchange(http, base, prompt, limits);
  if (!res) return fail(res.error());
  auto parsed = parse_json_bounded(res->body);
  if (!parsed) return fail("Failed to parse the local model's response: " + parsed.error());
  return parsed;
}

Result<Json> anthropic_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                               const ProviderLimits& limits) {
  return send_and_parse(http, build_anthropic_request(key, prompt), "Anthropic", limits);
}

Result<Json> openai_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                            const ProviderLimits& limits) {
  return send_and_parse(http, build_openai_request(key, prompt), "OpenAI", limits);
}

Result<Json> google_request(HttpClient& http, std::string_view key, const Prompt& prompt,
                            const ProviderLimits& limits) {
  auto req = build_google_request(key, prompt);
  if (!req) return fail(req.error());
  return send_and_parse(http, std::move(*req), "Google", limits);
}

// Returns the first block of type "text" and passes over other types: [{"type":"thinking"},
// {"type":"text","text":"Hi"}] gives "Hi". Later text blocks are not added.
Result<std::string> extract_anthropic_text(const Json& reply) {
  const Json* content = member(reply, "content");
  if (content != nullptr && content->is_array()) {
    for (const auto& block : *content) {
      const Json* type = member(block, "type");
      if (type == nullptr || !type->is_string() || type->get_ref<const std::string&>() != "text") {
        continue;
      }
      const Json* text = member(block, "text");
      if (text != nullptr && text->is_string()) return text->get<std::string>();
      // A text block without a string `text` ends the search; the blocks after it are not tried.
      break;
    }
  }
  return fail("No text response from Anthropic");
}

namespace {

// Follows choices[0].message.content for both the OpenAI and the local reply. Null unless the
// content is a string; an empty string still counts as an answer. The result points into `reply`.
const Json* chat_content(const Json& reply) {
  const Json* choice = first_element(member(reply, "choices"));
  const Json* message = choice != nullptr ? member(*choice, "message") : nullptr;
  const Json* content = message != nullptr ? member(*message, "content") : nullptr;
  return content != nullptr && content->is_string() ? content : nullptr;
}

}  // namespace

Result<std::string> extract_openai_text(const Json& reply) {
  if (const Json* content = chat_content(reply)) return content->get<std::string>();
  return fail("No text response from OpenAI");
}

Result<std::string> extract_local_text(const Json& reply) {
  if (const Json* content = chat_content(reply)) return content->get<std::string>();
  return fail("No text response from the local model");
}

Result<std::string> extract_google_text(const Json& reply) {
  // Only the first candidate is read. Its finish reason is tested before its text, so an answer
  // cut off at the token limit fails instead of being returned in part.
  const Json* candidate = first_element(member(reply, "candidates"));
  if (candidate != nullptr) {
    const Json* reason = member(*candidate, "finishReason");
    if (reason != nullptr && reason->is_string() &&
        reason->get_ref<const std::string&>() == "MAX_TOKENS") {
      return fail(
          "Gemini response was truncated (hit max token limit). Try a shorter input or a "
          "different model.");
    }
  }
  // The answer may be split over several parts, which are joined without a separator: "Hel" and
  // "lo" give "Hello". Parts without a string `text` are skipped.
  std::string text;
  const Json* content = candidate != nullptr ? member(*candidate, "content") : nullptr;
  const Json* parts = content != nullptr ? member(*content, "parts") : nullptr;
  if (parts != nullptr && parts->is_array()) {
    for (const auto& part : *parts) {
      const Json* piece = member(part, "text");
      if (piece != nullptr && piece->is_string()) text += piece->get_ref<const std::string&>();
    }
  }
  // Covers a missing candidate, missing parts and parts with only empty text alike.
  if (text.empty()) return fail("No text response from Google AI");
  return text;
}

}  // namespace tessaro
