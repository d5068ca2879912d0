/*
 * Carries a command from its encoded form to its answer. prepare_scheme_call merges the decoded
 * JSON arguments and the body into one object and gives it to the dispatcher; answer_scheme_call
 * runs the prepared call, and compress_for_page can then shrink a text answer. No state is kept
 * between calls.
 */
#include "lib/scheme_call.hpp"

#include <optional>

#include "base/deflate.hpp"
#include "base/json_read.hpp"
#include "base/utf8.hpp"
#include "lib/scheme_call_outline.hpp"

namespace tessaro {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits have to be there: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41" passes
    // and gives 4 * 16 + 1 = 65, 'A'. A '+' is not an escape and stays as it is.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::optional<std::string> scheme_text_arg(std::string_view encoded_args, std::string_view name) {
  auto text = percent_decode(encoded_args);
  if (!text) return std::nullopt;
  const auto args = parse_json_bounded(*text);
  if (!args || !args->is_object()) return std::nullopt;
  auto it = args->find(name);
  if (it == args->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Result<PreparedCall> prepare_scheme_call(const Dispatcher& dispatcher, SchemeCall call) {
  const auto malformed = [](const char* what) {
    return fail(std::string("Malformed command message: ") + what);
  };
  // Absent arguments count as an empty object, so a call whose only argument is the body needs no
  // JSON.
  Json args = Json::object();
  if (!call.encoded_args.empty()) {
    auto text = percent_decode(call.encoded_args);
    if (!text) return malformed("the arguments are not percent-encoded");
    auto read = parse_json_bounded(*text);
    if (!read) return malformed("not valid JSON");
    args = std::move(*read);
  }
  if (!call.body_arg.empty()) {
    // The body is stored under a name, which only an object can hold; the arguments may have
    // decoded to an array or a number.
    if (!args.is_object()) {
      return fail("Invalid arguments for command " + in_quotes(call.command) +
                  ": expected an object");
    }
    if (args.contains(call.body_arg)) {
      return malformed("an argument is given twice");
    }
    // The channel's JSON text can only carry valid UTF-8; a body is held to the same.
    if (!is_valid_utf8(call.body)) return malformed("the body is not valid UTF-8");
    args[call.body_arg] = std::move(call.body);
  }
  return dispatcher.prepare_call(call.command, std::move(args));
}

SchemeAnswer answer_scheme_call(const PreparedCall& call) {
  Result<Json> result = call.run_value();
  if (!result) return scheme_refusal(std::move(result.error()));
  if (result->is_string()) {
    // Moves the string out of the local result, which spares copying a large text.
    std::string text = std::move(result->get_ref<std::string&>());
    // As on the channel, invalid UTF-8 in a result is replaced rather than refused.
    if (!is_valid_utf8(text)) text = lossy_utf8(text);
    return {SchemeAnswer::Kind::text, std::move(text)};
  }
  // By default dump throws on invalid UTF-8; this handler puts a replacement character there
  // instead. The -1 keeps the JSON on one line.
  return {SchemeAnswer::Kind::value, result->dump(-1, ' ', false, Json::error_handler_t::replace)};
}

std::optional<std::string> compress_for_page(const SchemeAnswer& answer,
                                             std::string_view accepted) {
  if (answer.kind != SchemeAnswer::Kind::text || answer.body.size() < kCompressedFrom) {
    return std::nullopt;
  }
  if (!accepts_token(accepted, kDeflateEncoding)) return std::nullopt;
  return deflate_bytes(answer.body);
}

SchemeAnswer scheme_refusal(std::string message) {
  return {SchemeAnswer::Kind::error, std::move(message)};
}

}  // namespace tessaro
