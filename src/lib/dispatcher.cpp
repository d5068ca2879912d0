#include "lib/dispatcher.hpp"

#include <exception>
#include <optional>

namespace tessaro {
namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string type_name(ArgType type) {
  switch (type) {
    case ArgType::string:
      return "a string";
    case ArgType::number:
      return "a number";
    case ArgType::boolean:
      return "a boolean";
    case ArgType::pick_opts:
      return "an object or null";
  }
  return "a value";
}

std::string arg_message(const CommandSpec& command, const std::string& arg,
                        const std::string& what) {
  return "Invalid arguments for command " + in_quotes(command.name) + ": argument " +
         in_quotes(arg) + " " + what;
}

// The dialog options: every member optional, but a present member has its type and each filter
// names itself and its extensions.
std::optional<std::string> check_pick_opts(const CommandSpec& command, const std::string& arg,
                                           const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object())
    return arg_message(command, arg, "must be " + type_name(ArgType::pick_opts));
  auto member_type = [&](const char* key, auto is_type,
                         const char* what) -> std::optional<std::string> {
    auto it = value.find(key);
    if (it == value.end() || it->is_null()) return std::nullopt;
    if (!is_type(*it)) return arg_message(command, arg + "." + key, std::string("must be ") + what);
    return std::nullopt;
  };
  auto is_string = [](const Json& j) { return j.is_string(); };
  auto is_bool = [](const Json& j) { return j.is_boolean(); };
  auto is_array = [](const Json& j) { return j.is_array(); };
  for (auto* key : {"title", "defaultPath"}) {
    if (auto m = member_type(key, is_string, "a string")) return m;
  }
  for (auto* key : {"multiple", "directory", "readOnly"}) {
    if (auto m = member_type(key, is_bool, "a boolean")) return m;
  }
  if (auto m = member_type("filters", is_array, "an array")) return m;
  auto filters = value.find("filters");
  if (filters != value.end() && filters->is_array()) {
    for (std::size_t i = 0; i < filters->size(); ++i) {
      const Json& f = (*filters)[i];
      const std::string where = arg + ".filters[" + std::to_string(i) + "]";
      if (!f.is_object()) return arg_message(command, where, "must be an object");
      auto name = f.find("name");
      if (name == f.end()) return arg_message(command, where + ".name", "is missing");
      if (!name->is_string()) return arg_message(command, where + ".name", "must be a string");
      auto ext = f.find("extensions");
      if (ext == f.end()) return arg_message(command, where + ".extensions", "is missing");
      if (!ext->is_array()) return arg_message(command, where + ".extensions", "must be an array");
      for (const Json& e : *ext) {
        if (!e.is_string()) {
          return arg_message(command, where + ".extensions", "must hold only strings");
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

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
  for (const auto& spec : table_) by_name_.emplace(spec.name, &spec);
}

Result<PreparedCall> Dispatcher::prepare(std::string_view message) const {
  Json parsed = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail("Malformed command message: not valid JSON");
  if (!parsed.is_object()) return fail("Malformed command message: expected an object");
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) {
    return fail("Malformed command message: \"cmd\" must be a string");
  }
  const std::string& name = cmd->get_ref<const std::string&>();
  if (!by_name_.contains(name)) return fail("Unknown command " + in_quotes(name));
  Json args = Json::object();
  auto given = parsed.find("args");
  if (given != parsed.end() && !given->is_null()) args = std::move(*given);
  return prepare_call(name, std::move(args));
}

Result<PreparedCall> Dispatcher::prepare_call(const std::string& name, Json args) const {
  auto found = by_name_.find(name);
  if (found == by_name_.end()) return fail("Unknown command " + in_quotes(name));
  const CommandSpec& spec = *found->second;
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    return fail("Invalid arguments for command " + in_quotes(name) + ": expected an object");
  }
  for (const ArgSpec& arg : spec.args) {
    auto it = args.find(arg.name);
    const Json* value = it == args.end() ? nullptr : &*it;
    if (auto message = check_argument(spec, arg, value)) return fail(*message);
    if (value == nullptr) args[arg.name] = nullptr;  // absent options read as null
  }
  return PreparedCall{&spec, std::move(args)};
}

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

Result<Json> PreparedCall::run_value() const {
  try {
    return command->handler(CallArgs(args));
  } catch (const std::exception& e) {
    return fail("Command " + in_quotes(command->name) + " failed: " + e.what());
  } catch (...) {
    return fail("Command " + in_quotes(command->name) + " failed");
  }
}

}  // namespace tessaro
