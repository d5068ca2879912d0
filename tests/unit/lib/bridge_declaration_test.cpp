/*
 * Checks the TypeScript text that bridge_declaration generates from a command table, where each
 * command becomes an entry with its arguments, result and kind. It looks for fragments, so the
 * rest of the text may change freely.
 */
#include "lib/bridge_declaration.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(BridgeDeclaration, DeclaresEachCommandWithItsArgumentsResultAndKind) {
  CommandTable table;
  // Shared by all the commands, since only their descriptions reach the generated text and no
  // handler is called.
  auto none = [](const CallArgs&) -> Result<Json> { return Json(nullptr); };
  table.push_back({"write_text_file",
                   {{"path", ArgType::string}, {"contents", ArgType::string}},
                   "null",
                   CommandKind::sync,
                   none});
  // A dialog is asynchronous to the page; only the core runs it apart from the workers.
  table.push_back(
      {"pick_save", {{"opts", ArgType::pick_opts}}, "string | null", CommandKind::dialog, none});
  table.push_back({"registry_list", {}, "string[]", CommandKind::sync, none});
  const std::string ts = bridge_declaration(table);
  EXPECT_NE(
      ts.find("  write_text_file: {\n    args: {\n      path: string;\n      contents: string;\n"
              "    };\n    result: null;\n    kind: \"sync\";\n  };"),
      std::string::npos)
      << ts;
  // Dialog options may be left out or null, which is what the dispatcher accepts too.
  EXPECT_NE(ts.find("opts?: PickOpts | null;"), std::string::npos);
  EXPECT_NE(ts.find("result: string | null;\n    kind: \"async\";"), std::string::npos);
  // With never as the value type, TypeScript rejects any argument passed to this command.
  EXPECT_NE(ts.find("registry_list: {\n    args: { [key: string]: never };"), std::string::npos);
  EXPECT_NE(ts.find("export type CommandName = keyof Commands;"), std::string::npos);
}

}  // namespace
}  // namespace tessaro
