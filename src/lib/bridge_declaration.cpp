#include "lib/bridge_declaration.hpp"

namespace tessaro {
namespace {

std::string ts_type(ArgType type) {
  switch (type) {
    case ArgType::string:
      return "string";
    case ArgType::number:
      return "number";
    case ArgType::boolean:
      return "boolean";
    case ArgType::pick_opts:
      return "PickOpts | null";
  }
  return "unknown";
}

}  // namespace

std::string bridge_declaration(const CommandTable& table) {
  std::string out =
      "// Generated from the core's command table by `tessaro --print-bridge-declaration`.\n"
      "// Do not edit: the build regenerates it and CI fails when it is stale.\n\n"
      "export interface FilterSpec {\n  name: string;\n  extensions: string[];\n}\n\n"
      "export interface PickOpts {\n  title?: string;\n  multiple?: boolean;\n"
      "  directory?: boolean;\n  filters?: FilterSpec[];\n  defaultPath?: string;\n"
      "  readOnly?: boolean;\n}\n\n"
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
