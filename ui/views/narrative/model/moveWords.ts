// What the narrative's live region reads when a section or clip is lifted, moved or dropped:
// numbers, titles and the opening of a quote, the words an editor sees on the card, never the
// record ids the drag library knows the items by.

import type { Section } from "../../../model/types";

/** The first words of a quote, ending in an ellipsis when there is more: "I grew up in…". */
export function quoteOpening(text: string, words = 4): string {
  const parts = text.trim().split(/\s+/).filter(Boolean);
  if (parts.length <= words) return parts.join(" ");
  return `${parts.slice(0, words).join(" ")}…`;
}

/** Where a dragged item is, by its list and its position in it (both from 0). */
export type MovedItem =
  { kind: "section"; section: number } | { kind: "clip"; section: number; clip: number };

/** "clip 1.2 “I grew up in…”" or "section 2 “Opening”", by the item's place before a move. */
export function itemName(sections: readonly Section[], item: MovedItem): string {
  const section = sections[item.section];
  if (!section) return "";
  if (item.kind === "section") return `section ${item.section + 1} “${section.title}”`;
  const clip = section.clips[item.clip];
  if (!clip) return "";
  return `clip ${item.section + 1}.${item.clip + 1} “${quoteOpening(clip.quoteText)}”`;
}

/** "position 3 of 5 in Opening" for a clip, "position 3 of 4" for a section. */
function place(sections: readonly Section[], item: MovedItem, to: number): string {
  if (item.kind === "section") return `position ${to + 1} of ${sections.length}`;
  const section = sections[item.section] as Section;
  return `position ${to + 1} of ${section.clips.length} in ${section.title}`;
}

const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function liftedWords(sections: readonly Section[], item: MovedItem): string {
  const at = item.kind === "section" ? item.section : item.clip;
  return `Picked up ${itemName(sections, item)} at ${place(sections, item, at)}. Arrows move it, Space drops it, Escape cancels.`;
}

export function overWords(sections: readonly Section[], item: MovedItem, to: number): string {
  return `${capital(itemName(sections, item))} is over ${place(sections, item, to)}.`;
}

/** Read after a drop or an Alt+arrow move; `sections` as they were before it. */
export function movedWords(sections: readonly Section[], item: MovedItem, to: number): string {
  const from = item.kind === "section" ? item.section : item.clip;
  if (from === to)
    return `${capital(itemName(sections, item))} stays at ${place(sections, item, to)}.`;
  return `Moved ${itemName(sections, item)} to ${place(sections, item, to)}.`;
}

export function cancelledWords(sections: readonly Section[], item: MovedItem): string {
  const at = item.kind === "section" ? item.section : item.clip;
  return `Move cancelled: ${itemName(sections, item)} stays at ${place(sections, item, at)}.`;
}
