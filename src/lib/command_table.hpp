// The one declaration of every command the page may call: name, arguments with their JSON
// types, kind, result type and handler. The dispatcher's argument checks and the TypeScript
// declaration of ui/bridge are both derived from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

enum class ArgType {
  string,
  number,
  boolean,
  pick_opts,  // PickOpts object or null; each filter must have `name` and `extensions`
};

struct ArgSpec {
  std::string name;
  ArgType type;
};

// `dialog`: asynchronous to the page, but it waits for the user's answer, so it runs where it
// takes no worker from the calls that wait on the network.
enum class CommandKind { sync, async, dialog };

// The checked arguments of one call: every declared argument is present with its type
// (a pick_opts argument may be null).
class CallArgs {
 public:
  explicit CallArgs(const Json& object) : object_(object) {}
  const std::string& string(const char* name) const {
    return object_.at(name).get_ref<const std::string&>();
  }
  double number(const char* name) const { return object_.at(name).get<double>(); }
  bool boolean(const char* name) const { return object_.at(name).get<bool>(); }
  const Json& json(const char* name) const { return object_.at(name); }

 private:
  const Json& object_;
};

using CommandHandler = std::function<Result<Json>(const CallArgs&)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  std::string result_ts;  // TypeScript type of the result, for the generated declaration
  CommandKind kind;
  CommandHandler handler;
};

using CommandTable = std::vector<CommandSpec>;

}  // namespace tessaro
