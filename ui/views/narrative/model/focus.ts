// The narrative's keyboard order and the moves of Alt with an arrow. Items are named by keys
// made of record ids, so the focus follows a section or clip when it moves, and a clip of a
// collapsed section (or of another version) is simply no longer found.

import type { Section } from "../../../model/types";
import { focusOrder } from "../../shared/model/listFocus";

export function sectionKey(sectionId: string): string {
  return `section:${sectionId}`;
}

export function clipKey(sectionId: string, clipId: string): string {
  return `clip:${sectionId}/${clipId}`;
}

/** Each section, followed by its clips only while it is expanded. */
export function narrativeFocusOrder(
  sections: readonly Section[],
  expanded: ReadonlySet<string>,
): string[] {
  return focusOrder(
    sections.map((section) => ({
      key: sectionKey(section.id),
      expanded: expanded.has(section.id),
      items: section.clips.map((clip) => clipKey(section.id, clip.id)),
    })),
  );
}

export type FocusedItem =
  { kind: "section"; section: number } | { kind: "clip"; section: number; clip: number };

/** Where the item named `key` is, or null when it is not in `sections`. */
export function locateKey(sections: readonly Section[], key: string | null): FocusedItem | null {
  if (key === null) return null;
  for (let s = 0; s < sections.length; s++) {
    const section = sections[s] as Section;
    if (key === sectionKey(section.id)) return { kind: "section", section: s };
    if (!key.startsWith(`clip:${section.id}/`)) continue;
    const c = section.clips.findIndex((clip) => key === clipKey(section.id, clip.id));
    if (c >= 0) return { kind: "clip", section: s, clip: c };
  }
  return null;
}

export type Reorder =
  | { kind: "sections"; from: number; to: number }
  | { kind: "clips"; sectionId: string; from: number; to: number };

/**
 * The reorder that Alt with an arrow asks for: the focused section or clip one place down (or
 * up) within its own list; null at the end of the list or with nothing focused.
 */
export function keyboardReorder(
  sections: readonly Section[],
  focused: string | null,
  direction: "up" | "down",
): Reorder | null {
  const item = locateKey(sections, focused);
  if (!item) return null;
  const step = direction === "down" ? 1 : -1;
  if (item.kind === "section") {
    const to = item.section + step;
    return to < 0 || to >= sections.length ? null : { kind: "sections", from: item.section, to };
  }
  const section = sections[item.section] as Section;
  const to = item.clip + step;
  if (to < 0 || to >= section.clips.length) return null;
  return { kind: "clips", sectionId: section.id, from: item.clip, to };
}
