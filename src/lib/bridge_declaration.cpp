#include "lib/bridge_declaration.hpp"

namespace tessaro {
namespace {

std::string ts_type(ArgType type) {
  switch (type) {
    case ArgType::string:
      return "string";
    case ArgType::number:
    case ArgType::uint32:
      return "number";
    case ArgType::boolean:
      return "boolean";
    case ArgType::pick_opts:
      return std::string(kPickOptsShape.ts_name) + " | null";
  }
  return "unknown";
}

std::string ts_member_type(MemberType type) {
  switch (type) {
    case MemberType::string:
      return "string";
    case MemberType::boolean:
      return "boolean";
    case MemberType::string_list:
      return "string[]";
    case MemberType::filter_list:
      return std::string(kFilterSpecShape.ts_name) + "[]";
  }
  return "unknown";
}

std::string ts_interface(const ObjectShape& shape) {
  std::string out = "export interface " + std::string(shape.ts_name) + " {\n";
  for (const MemberSpec& m : shape.members) {
    out += "  " + std::string(m.name) + (shape.members_optional ? "?: " : ": ") +
           ts_member_type(m.type) + ";\n";
  }
  return out + "}\n\n";
}

}  // namespace

std::string bridge_declaration(const CommandTable& table) {
  std::string out =
      "// Generated from the core's command table by `tessaro --print-bridge-declaration`.\n"
      "// Do not edit: the build regenerates it and CI fails when it is stale.\n\n" +
      ts_interface(kFilterSpecShape) + ts_interface(kPickOptsShape) +
      "export interface Commands {\n";
  for (const auto& spec : table) {
    out += "  " + spec.name + ": {\n    args: {";
    if (spec.args.empty()) {
      out += " [key: string]: never }";
    } else {
      out += "\n";
      for (const auto& arg : spec.args) {
        const bool optional = arg.type == ArgType::pick_opts;
        out += "      " + arg.name + (optional ? "?: " : ": ") + ts_type(arg.type) + ";\n";
      }
      out += "    }";
    }
    out += ";\n    result: " + spec.result_ts + ";\n    kind: \"" +
           (spec.kind == CommandKind::sync ? "sync" : "async") + "\";\n  };\n";
  }
  out += "}\n\nexport type CommandName = keyof Commands;\n";
  return out;
}

}  // namespace tessaro
