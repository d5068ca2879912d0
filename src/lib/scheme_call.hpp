// Commands called over the application's own scheme instead of the message channel: for large
// payloads, a text argument travels as the request body and a text result as the response
// body, with neither wrapped in JSON. The call itself is the same: same names, argument checks,
// handlers (path policy, limits, messages, atomic writes) and threads. Pure: no GTK here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "lib/dispatcher.hpp"

namespace tessaro {

// One call as it arrived: the command from the path, the other arguments as percent-encoded
// JSON text (a header), and the name of the text argument the body carries, if any.
struct SchemeCall {
  std::string command;
  std::string encoded_args;
  std::string body_arg;
  std::string body;
};

// How a call is answered: a JSON value, a text result as its bytes, or the one message.
struct SchemeAnswer {
  enum class Kind { value, text, error };
  Kind kind = Kind::error;
  std::string body;
};

// "%7B%22path%22..." -> "{\"path\"...". Null for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// The text argument `name` of a call's percent-encoded arguments; null when there is none (the
// call's own checks then say what is wrong).
std::optional<std::string> scheme_text_arg(std::string_view encoded_args, std::string_view name);

// Builds the arguments and checks them exactly as a message on the channel would be checked.
Result<PreparedCall> prepare_scheme_call(const Dispatcher& dispatcher, SchemeCall call);

// Runs a prepared call (on the thread its kind asks for) and turns the outcome into an answer.
SchemeAnswer answer_scheme_call(const PreparedCall& call);

// Text results from this size on are compressed for the way when the page accepts it; below
// it, compressing costs more than the few pieces it saves.
inline constexpr std::size_t kCompressedFrom = 64 * 1024;

// The body of a text answer of at least kCompressedFrom bytes compressed for the way, when
// `accepted` (the page's accept header) names "deflate"; null when it goes as it is. The answer
// is only read, so its digests may be taken at the same time.
inline constexpr std::string_view kDeflateEncoding = "deflate";
std::optional<std::string> compress_for_page(const SchemeAnswer& answer, std::string_view accepted);

// The answer of a call refused before it ran.
SchemeAnswer scheme_refusal(std::string message);

}  // namespace tessaro
