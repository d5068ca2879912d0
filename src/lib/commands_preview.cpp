/*
 * Passes ranges the page expects to play on to the preview cutter, if this run has one.
 */
#include "lib/commands_preview.hpp"

#include "lib/preview_cuts.hpp"

namespace tessaro {

void add_preview_commands(CommandTable& table, AppContext& ctx) {
  // The pointer is copied when the table is built, so ctx.previews must be set before then; null
  // makes the command fail with a message.
  PreviewCuts* previews = ctx.previews;
  table.push_back({"preview_ahead",
                   {{"path", ArgType::string},
                    {"start", ArgType::number},
                    {"end", ArgType::number},
                    {"first", ArgType::boolean}},
                   "null",
                   CommandKind::async,
                   [previews](const CallArgs& a) -> Result<Json> {
                     if (previews == nullptr) return fail("Previews are not played here");
                     // A returned value is the problem; an empty one means the request was taken.
                     if (auto problem = previews->ahead(a.string("path"), a.number("start"),
                                                        a.number("end"), a.boolean("first"))) {
                       return fail(std::move(*problem));
                     }
                     return Json(nullptr);
                   }});
}

}  // namespace tessaro
