// The narrator's bridges of a rough cut, section by section: a heading line, then the text as
// a block of its own, whose paragraphs stay.

import { oneLine, textBlock } from "../../model/textLines";
import type { Narrative } from "../../model/types";

/** The suggestions, or undefined when no section has narration text (no file is offered). */
export function writeNarrationSuggestions(narrative: Narrative): string | undefined {
  const lines: string[] = [];
  for (const section of narrative.sections) {
    const text = section.narration?.text;
    if (!text || text.trim() === "") continue;
    lines.push(oneLine(section.title).toUpperCase(), "", textBlock(text), "", "");
  }
  return lines.length === 0 ? undefined : lines.join("\n").trimEnd();
}
