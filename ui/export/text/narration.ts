// The narrator's bridges of a rough cut, section by section.

import type { Narrative } from "../../model/types";

/** The suggestions, or undefined when no section has narration text (no file is offered). */
export function writeNarrationSuggestions(narrative: Narrative): string | undefined {
  const lines: string[] = [];
  for (const section of narrative.sections) {
    const text = section.narration?.text;
    if (!text || text.trim() === "") continue;
    lines.push(section.title.toUpperCase(), "", text, "", "");
  }
  return lines.length === 0 ? undefined : lines.join("\n").trimEnd();
}
