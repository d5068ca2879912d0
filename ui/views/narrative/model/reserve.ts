// Pulling the model's reserve material into the cut: a reserve section becomes a section placed
// by its placement hint, a reserve clip becomes a clip of the section its hint names. A hint
// that names nothing is not an error: the material goes to the end and the editor is told.

import type { Clip, Narrative, ReserveClip, Section } from "../../../model/types";

export type InsertMode = "suggested" | "end";

export interface Insertion {
  narrative: Narrative;
  /** The placement warning to show, or null. */
  warning: string | null;
}

export interface SectionInsertion extends Insertion {
  /** The id of the new section, to expand it. */
  sectionId: string;
}

interface Placement {
  before: boolean;
  /** Lower-cased; empty when the hint names nothing. */
  anchor: string;
}

const LEADING_SIDE = /^(?:before|after):\s*/i;

/**
 * Reads a placement hint. Section hints ("After: Finding His Voice — it deepens the theme")
 * carry an explanation after an em dash, which is cut off; clip hints are taken whole.
 */
export function readPlacement(placement: string, cutAtEmDash: boolean): Placement {
  const before = placement.toLowerCase().startsWith("before:");
  let anchor = placement.replace(LEADING_SIDE, "");
  if (cutAtEmDash) anchor = anchor.replace(/\s*\u2014[\s\S]*$/, "");
  return { before, anchor: anchor.trim().toLowerCase() };
}

/**
 * The first section whose title contains the anchor or is contained in it, ignoring case, or
 * -1. An untitled section is contained in every text, so it is never taken for a match.
 */
export function findAnchorSection(sections: readonly Section[], anchor: string): number {
  if (anchor === "") return -1;
  return sections.findIndex((section) => {
    const title = section.title.toLowerCase();
    return title !== "" && (title.includes(anchor) || anchor.includes(title));
  });
}

export function clipFromReserve(reserve: ReserveClip, id: string): Clip {
  return {
    id,
    transcriptId: reserve.transcriptId,
    sourceFileName: reserve.sourceFileName,
    speakerName: reserve.speakerName,
    quoteText: reserve.quoteText,
    startTime: reserve.startTime,
    endTime: reserve.endTime,
    rationale: reserve.whyCut,
    durationSeconds: reserve.endTime - reserve.startTime,
    highlighted: false,
  };
}

function sumDurations(items: readonly { durationSeconds: number }[]): number {
  return items.reduce((sum, item) => sum + item.durationSeconds, 0);
}

/** `list` without the entry at `index`; the member is left out when nothing remains. */
function withoutEntry<K extends "reserveSections" | "reserveClips">(
  narrative: Narrative,
  key: K,
  index: number,
): Narrative {
  const rest = (narrative[key] ?? []).filter((_, i) => i !== index);
  const next: Narrative = { ...narrative };
  if (rest.length > 0) next[key] = rest as Narrative[K];
  else delete next[key];
  return next;
}

export function couldNotPlaceSection(title: string): string {
  return `Couldn't find suggested position \u2014 added "${title}" to end.`;
}

export const COULD_NOT_PLACE_CLIP = "Couldn't find suggested position \u2014 added clip to end.";

/** Turns reserve section `index` into a section; null when there is no such entry. */
export function insertReserveSection(
  narrative: Narrative,
  index: number,
  mode: InsertMode,
  newId: () => string,
): SectionInsertion | null {
  const reserve = narrative.reserveSections?.[index];
  if (!reserve) return null;
  const clips = (reserve.clips ?? []).map((clip) => clipFromReserve(clip, newId()));
  const section: Section = {
    id: newId(),
    title: reserve.title,
    description: reserve.description,
    editorialRationale: reserve.whyCut,
    clips,
    durationSeconds: sumDurations(clips),
  };

  let at = narrative.sections.length;
  let warning: string | null = null;
  if (mode === "suggested") {
    const { before, anchor } = readPlacement(reserve.suggestedPlacement ?? "", true);
    const found = findAnchorSection(narrative.sections, anchor);
    if (found >= 0) at = before ? found : found + 1;
    else if (anchor !== "") warning = couldNotPlaceSection(reserve.title);
  }

  const sections = narrative.sections.slice();
  sections.splice(at, 0, section);
  const next = withoutEntry(narrative, "reserveSections", index);
  return {
    narrative: {
      ...next,
      sections,
      totalDurationSeconds: narrative.totalDurationSeconds + section.durationSeconds,
    },
    warning,
    sectionId: section.id,
  };
}

/**
 * Turns reserve clip `index` into a clip of a section; null when there is no such entry or the
 * narrative has no section to take it.
 */
export function insertReserveClip(
  narrative: Narrative,
  index: number,
  mode: InsertMode,
  newId: () => string,
): Insertion | null {
  const reserve = narrative.reserveClips?.[index];
  const lastIndex = narrative.sections.length - 1;
  if (!reserve || lastIndex < 0) return null;
  const clip = clipFromReserve(reserve, newId());

  let target = lastIndex;
  let first = false;
  let warning: string | null = null;
  if (mode === "suggested") {
    const { before, anchor } = readPlacement(reserve.suggestedPlacement ?? "", false);
    const found = findAnchorSection(narrative.sections, anchor);
    if (found >= 0) {
      target = found;
      first = before;
    } else if (anchor !== "") {
      warning = COULD_NOT_PLACE_CLIP;
    }
  }

  const sections = narrative.sections.map((section, i) => {
    if (i !== target) return section;
    const clips = first ? [clip, ...section.clips] : [...section.clips, clip];
    return { ...section, clips, durationSeconds: sumDurations(clips) };
  });
  const next = withoutEntry(narrative, "reserveClips", index);
  return {
    narrative: { ...next, sections, totalDurationSeconds: sumDurations(sections) },
    warning,
  };
}

/** The count on the panel's header: "2 sections, 1 clip". */
export function reserveCountText(sections: number, clips: number): string {
  const parts: string[] = [];
  if (sections > 0) parts.push(`${sections} ${sections === 1 ? "section" : "sections"}`);
  if (clips > 0) parts.push(`${clips} ${clips === 1 ? "clip" : "clips"}`);
  return parts.join(", ");
}
