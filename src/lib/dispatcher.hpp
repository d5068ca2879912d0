// Turns one message from the page into a checked call of a declared command. Pure: no threads,
// no GTK. The bridge decides where the call runs (command thread or worker pool).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "base/json.hpp"
#include "base/result.hpp"
#include "lib/command_table.hpp"

namespace tessaro {

// A call that passed every check: run `run()` on the thread its kind asks for.
struct PreparedCall {
  const CommandSpec* command = nullptr;
  Json args;  // the object the page sent; the handler's CallArgs view it
  std::shared_ptr<const StreamedText> streamed;  // a text argument written out in steps

  // Runs the handler, turning any escaped exception into a message. Returns the result as JSON
  // text (what the page receives) or the message.
  Result<std::string> run() const;
  // The same, with the result as a value (the scheme path sends a string result as it is).
  Result<Json> run_value() const;
};

class Dispatcher {
 public:
  explicit Dispatcher(CommandTable table);
  // The name index points into the table: a copy would point into the original's.
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Parses `message` ({"cmd": name, "args": {...}}) and checks the arguments against the
  // declaration. A refusal is the message the page receives; nothing has run.
  Result<PreparedCall> prepare(std::string_view message) const;
  // The same checks for a call whose name and arguments arrived apart (the scheme path).
  Result<PreparedCall> prepare_call(const std::string& name, Json args) const;

  const CommandTable& table() const { return table_; }

 private:
  CommandTable table_;
  std::unordered_map<std::string, const CommandSpec*> by_name_;
};

// Checks one argument value; the message names the argument and the command.
std::optional<std::string> check_argument(const CommandSpec& command, const ArgSpec& arg,
                                          const Json* value);

}  // namespace tessaro
