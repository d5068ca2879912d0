/*
 * Parses JSON text by passing the parser's events through a filter into nlohmann's document
 * builder. parse_json_bounded owns the root value and gives the handler to the parser; the handler
 * forwards events while counting open containers and, when asked, remembering the keys of each
 * open object. A handler method that returns false ends the parse, and the text kept in its error
 * string becomes the failure message.
 */
#include "base/json_read.hpp"

#include <set>
#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace tessaro {

namespace {

// Builds the document exactly like the ordinary parser, but stops at the first container that
// would go deeper than allowed, before anything below it is read.
class BoundedSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // With false, the builder answers a syntax error by returning false from parse_error instead of
  // throwing.
  BoundedSax(Json& root, JsonReadOptions options) : dom_(root, false), options_(options) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }

  bool start_object(std::size_t n) {
    if (!enter()) return false;
    // Objects get a key set and arrays do not, so the last set belongs to the innermost open
    // object: {"a":[{"a":1}]} passes, {"a":1,"a":2} is refused.
    if (options_.unique_keys) keys_.emplace_back();
    return dom_.start_object(n);
  }
  bool key(string_t& k) {
    if (options_.unique_keys && !keys_.back().insert(k).second) {
      error_ = "duplicate key \"" + k + "\"";
      return false;
    }
    return dom_.key(k);
  }
  bool end_object() {
    --depth_;
    if (options_.unique_keys) keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    if (!enter()) return false;
    return dom_.start_array(n);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& ex) {
    error_ = ex.what();
    return dom_.parse_error(position, token, ex);
  }

  const std::string& error() const { return error_; }

 private:
  bool enter() { return enter_json_container(depth_, options_.max_depth, error_); }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  JsonReadOptions options_;
  std::size_t depth_ = 0;
  std::vector<std::set<std::string>> keys_;
  std::string error_;
};

}  // namespace

bool enter_json_container(std::size_t& depth, std::size_t max_depth, std::string& error) {
  // The count rises only for an admitted container. With max_depth 2, [[1]] brings it to 2 and a
  // third bracket is refused; 0 admits scalars only.
  if (depth >= max_depth) {
    error = "nesting deeper than " + std::to_string(max_depth) + " levels";
    return false;
  }
  ++depth;
  return true;
}

Result<Json> parse_json_bounded(std::string_view text, JsonReadOptions options) {
  Json root;
  BoundedSax sax(root, options);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception& e) {
    // The parser quotes the bytes it stopped at, which need not be UTF-8.
    return fail(lossy_utf8(e.what()));
  }
  // A refusal can leave root partly built, so it is returned only after a complete parse.
  if (!parsed) return fail(sax.error().empty() ? "invalid JSON" : lossy_utf8(sax.error()));
  return root;
}

}  // namespace tessaro
