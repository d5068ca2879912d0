/*
 * Stands between the page's JSON messages and the command handlers. prepare() parses a message and
 * finds its command, prepare_call() checks the arguments against the command's row, and the
 * resulting PreparedCall runs the handler later through run() or run_value(). Bad input and
 * exceptions from a handler both end as a failed Result with a message. A prepared call points
 * into the dispatcher's table, so the dispatcher must outlive it.
 */
#include "lib/dispatcher.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>

#include "base/json_read.hpp"

namespace tessaro {
namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Both number types share one wording; a number that fails the 32-bit test gets its own message in
// check_argument.
std::string type_name(ArgType type) {
  switch (type) {
    case ArgType::string:
      return "a string";
    case ArgType::number:
    case ArgType::uint32:
      return "a number";
    case ArgType::boolean:
      return "a boolean";
    case ArgType::pick_opts:
      return "an object or null";
  }
  return "a value";
}

// Produces, for instance: Invalid arguments for command "read_text_file": argument "path" is
// missing.
std::string arg_message(const CommandSpec& command, const std::string& arg,
                        const std::string& what) {
  return "Invalid arguments for command " + in_quotes(command.name) + ": argument " +
         in_quotes(arg) + " " + what;
}

// For the two list types this only proves an array; check_members looks at the elements itself.
bool has_member_type(const Json& value, MemberType type) {
  switch (type) {
    case MemberType::string:
      return value.is_string();
    case MemberType::boolean:
      return value.is_boolean();
    case MemberType::string_list:
    case MemberType::filter_list:
      return value.is_array();
  }
  return false;
}

std::string member_type_name(MemberType type) {
  switch (type) {
    case MemberType::string:
      return "a string";
    case MemberType::boolean:
      return "a boolean";
    case MemberType::string_list:
    case MemberType::filter_list:
      return "an array";
  }
  return "a value";
}

// Checks the members of `value` (an object) against `shape`; `where` names it in the message.
// Scalar members are checked before lists, so the fault named first does not depend on the
// order in which the shape lists its members.
std::optional<std::string> check_members(const CommandSpec& command, const std::string& where,
                                         const Json& value, const ObjectShape& shape) {
  // One pass over the shape for each type. A member type left out of this list would never be
  // checked.
  for (MemberType pass : {MemberType::string, MemberType::boolean, MemberType::string_list,
                          MemberType::filter_list}) {
    for (const MemberSpec& member : shape.members) {
      if (member.type != pass) continue;
      // Builds a path for the message: a member m of argument "opts" is named "opts.m", and the
      // first element of a list there "opts.m[0]".
      const std::string at = where + "." + std::string(member.name);
      auto it = value.find(std::string(member.name));
      if (shape.members_optional) {
        // In an optional shape null counts as left out. In a required one null goes on to the type
        // test and fails there.
        if (it == value.end() || it->is_null()) continue;
      } else if (it == value.end()) {
        return arg_message(command, at, "is missing");
      }
      if (!has_member_type(*it, member.type)) {
        return arg_message(command, at, "must be " + member_type_name(member.type));
      }
      if (member.type == MemberType::string_list) {
        for (const Json& e : *it) {
          if (!e.is_string()) return arg_message(command, at, "must hold only strings");
        }
      }
      if (member.type == MemberType::filter_list) {
        for (std::size_t i = 0; i < it->size(); ++i) {
          const Json& f = (*it)[i];
          const std::string item = at + "[" + std::to_string(i) + "]";
          if (!f.is_object()) return arg_message(command, item, "must be an object");
          // Recurses with the filter's own shape and the element's path as prefix; the first
          // problem found ends the whole check.
          if (auto m = check_members(command, item, f, kFilterSpecShape)) return m;
        }
      }
    }
  }
  return std::nullopt;
}

// Dialog options: null, or an object of the declared shape.
std::optional<std::string> check_pick_opts(const CommandSpec& command, const std::string& arg,
                                           const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object())
    return arg_message(command, arg, "must be " + type_name(ArgType::pick_opts));
  return check_members(command, arg, value, kPickOptsShape);
}

// Counts and limits travel as JSON numbers; only whole numbers that fit 32 bits are taken.
bool is_uint32(const Json& value) {
  // The value must already be known to be a number, as get<double> throws on other types. A double
  // holds all 32-bit integers exactly, so the comparison loses nothing: 3.0 and 4294967295 pass,
  // while 3.5, -1 and 4294967296 do not.
  const double d = value.get<double>();
  return std::isfinite(d) && d >= 0 &&
         d <= static_cast<double>(std::numeric_limits<std::uint32_t>::max()) && std::floor(d) == d;
}

}  // namespace

// Returns the message of the first problem, or nullopt if the value may go to the handler. A null
// pointer means the argument is absent, which differs from a JSON null that was sent.
std::optional<std::string> check_argument(const CommandSpec& command, const ArgSpec& arg,
                                          const Json* value) {
  if (value == nullptr) {
    // Dialog options may be left out entirely: all defaults.
    if (arg.type == ArgType::pick_opts) return std::nullopt;
    return arg_message(command, arg.name, "is missing");
  }
  bool good = false;
  switch (arg.type) {
    case ArgType::string:
      good = value->is_string();
      break;
    case ArgType::number:
      good = value->is_number();
      break;
    case ArgType::uint32:
      // Leaves `good` false, so a non-number gets the general "must be a number" below.
      if (!value->is_number()) break;
      if (!is_uint32(*value))
        return arg_message(command, arg.name, "must be an unsigned 32-bit integer");
      good = true;
      break;
    case ArgType::boolean:
      good = value->is_boolean();
      break;
    case ArgType::pick_opts:
      return check_pick_opts(command, arg.name, *value);
  }
  if (!good) return arg_message(command, arg.name, "must be " + type_name(arg.type));
  return std::nullopt;
}

Dispatcher::Dispatcher(CommandTable table) : table_(std::move(table)) {
  // The index points at the rows inside table_, so rows must not be added, removed or moved
  // afterwards.
  for (const auto& spec : table_) by_name_.emplace(spec.name, &spec);
}

Result<PreparedCall> Dispatcher::prepare(std::string_view message) const {
  auto read = parse_json_bounded(message);
  if (!read) return fail("Malformed command message: not valid JSON");
  Json& parsed = *read;
  if (!parsed.is_object()) return fail("Malformed command message: expected an object");
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) {
    return fail("Malformed command message: \"cmd\" must be a string");
  }
  // A reference into `parsed`. It stays valid below because only the contents of "args" are moved
  // out, not the "cmd" member.
  const std::string& name = cmd->get_ref<const std::string&>();
  if (!by_name_.contains(name)) return fail("Unknown command " + in_quotes(name));
  Json args = Json::object();
  auto given = parsed.find("args");
  // Missing and null arguments both become an empty object, so {"cmd": "registry_list"} is a
  // complete message.
  if (given != parsed.end() && !given->is_null()) args = std::move(*given);
  return prepare_call(name, std::move(args));
}

Result<PreparedCall> Dispatcher::prepare_call(const std::string& name, Json args) const {
  auto found = by_name_.find(name);
  // Looked up again because this method can also be called directly, without prepare().
  if (found == by_name_.end()) return fail("Unknown command " + in_quotes(name));
  const CommandSpec& spec = *found->second;
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    return fail("Invalid arguments for command " + in_quotes(name) + ": expected an object");
  }
  // Goes by the declared arguments only: extra members sent by the page are not checked and stay
  // in the object.
  for (const ArgSpec& arg : spec.args) {
    auto it = args.find(arg.name);
    const Json* value = it == args.end() ? nullptr : &*it;
    if (auto message = check_argument(spec, arg, value)) return fail(*message);
    // Only dialog options get this far without a value; other missing arguments were refused
    // above.
    if (value == nullptr) args[arg.name] = nullptr;  // absent options read as null
  }
  // Nothing is streamed yet, so the handler sees a null stream unless one is attached before the
  // run.
  return PreparedCall{&spec, std::move(args), nullptr};
}

// Gives the result as compact JSON text, while run_value() gives the value itself.
Result<std::string> PreparedCall::run() const {
  Result<Json> result = run_value();
  if (!result) return fail(result.error());
  try {
    // Invalid UTF-8 in a result must not take the bridge down: replace it.
    return result->dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return fail("Command " + in_quotes(command->name) + " failed: " + e.what());
  }
}

// The boundary for exceptions: whatever a handler throws becomes a failure naming the command,
// with the reason added when it is a std::exception.
Result<Json> PreparedCall::run_value() const {
  try {
    return command->handler(CallArgs(args, streamed.get()));
  } catch (const std::exception& e) {
    return fail("Command " + in_quotes(command->name) + " failed: " + e.what());
  } catch (...) {
    return fail("Command " + in_quotes(command->name) + " failed");
  }
}

}  // namespace tessaro
