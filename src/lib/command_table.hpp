// The one declaration of every command the page may call: name, arguments with their JSON
// types, kind, result type and handler. The dispatcher's argument checks and the TypeScript
// declaration of ui/bridge are both derived from it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

enum class ArgType {
  string,
  number,
  uint32,  // a whole number from 0 to 4294967295
  boolean,
  pick_opts,  // a PickOpts object (kPickOptsShape) or null; may be left out
};

// The members of an object argument, declared once: the dispatcher's checks and the TypeScript
// interfaces of the generated declaration both read these tables.
enum class MemberType { string, boolean, string_list, filter_list };

struct MemberSpec {
  std::string_view name;
  MemberType type;
};

struct ObjectShape {
  std::string_view ts_name;  // the TypeScript interface
  bool members_optional;     // every member may be absent or null
  std::span<const MemberSpec> members;
};

// One file type of a dialog: both members required.
inline constexpr MemberSpec kFilterSpecMembers[] = {
    {"name", MemberType::string},
    {"extensions", MemberType::string_list},
};
inline constexpr ObjectShape kFilterSpecShape{"FilterSpec", false, kFilterSpecMembers};

// The options of an open or save dialog: every member optional.
inline constexpr MemberSpec kPickOptsMembers[] = {
    {"title", MemberType::string},       {"multiple", MemberType::boolean},
    {"directory", MemberType::boolean},  {"filters", MemberType::filter_list},
    {"defaultPath", MemberType::string}, {"readOnly", MemberType::boolean},
};
inline constexpr ObjectShape kPickOptsShape{"PickOpts", true, kPickOptsMembers};

struct ArgSpec {
  std::string name;
  ArgType type;
};

// `dialog`: asynchronous to the page, but it waits for the user's answer, so it runs where it
// takes no worker from the calls that wait on the network.
enum class CommandKind { sync, async, dialog };

// The checked arguments of one call: every declared argument is present with its type
// (a pick_opts argument may be null; a uint32 argument is a whole number in its range).
// A text argument too large to hold whole, which the handler writes out in steps where it would
// write the text (a save made of ranges of the earlier file and the changed text between them).
// Its argument holds "" in the call's object, so every check of the arguments runs as before.
struct StreamedText {
  std::string arg;
  std::size_t size = 0;
  // Writes the whole text to `fd`; a failure of the text itself (not of the write) fills
  // `refusal` with the message the page receives.
  std::function<Status(int fd, std::string& refusal)> write_to;
};

class CallArgs {
 public:
  explicit CallArgs(const Json& object, const StreamedText* streamed = nullptr)
      : object_(object), streamed_(streamed) {}
  // The argument `name` when it comes as a streamed text, else null.
  const StreamedText* streamed(const char* name) const {
    return streamed_ && streamed_->arg == name ? streamed_ : nullptr;
  }
  const std::string& string(const char* name) const {
    return object_.at(name).get_ref<const std::string&>();
  }
  double number(const char* name) const { return object_.at(name).get<double>(); }
  std::uint32_t uint32(const char* name) const {
    return static_cast<std::uint32_t>(object_.at(name).get<double>());
  }
  bool boolean(const char* name) const { return object_.at(name).get<bool>(); }
  const Json& json(const char* name) const { return object_.at(name); }

 private:
  const Json& object_;
  const StreamedText* streamed_;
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
