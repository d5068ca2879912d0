// A clip put at the end of one section, with the section's and the narrative's lengths kept
// as the sums of their clips.

import type { Clip, Narrative, Section } from "../../../model/types";
import { locateKey } from "./focus";

export interface ClipSource {
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  text: string;
  startTime: number;
  endTime: number;
}

export function clipOf(source: ClipSource, id: string): Clip {
  return {
    id,
    transcriptId: source.transcriptId,
    sourceFileName: source.sourceFileName,
    speakerName: source.speakerName,
    quoteText: source.text,
    startTime: source.startTime,
    endTime: source.endTime,
    rationale: "",
    durationSeconds: source.endTime - source.startTime,
    highlighted: false,
  };
}

/** The narrative with `clip` last in the section `sectionId`; the same one when there is none. */
export function appendClip(narrative: Narrative, sectionId: string, clip: Clip): Narrative {
  const index = narrative.sections.findIndex((s) => s.id === sectionId);
  const section = narrative.sections[index];
  if (!section) return narrative;
  const clips = [...section.clips, clip];
  const sections = narrative.sections.slice();
  sections[index] = {
    ...section,
    clips,
    durationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
  };
  return {
    ...narrative,
    sections,
    totalDurationSeconds: sections.reduce((sum, s) => sum + s.durationSeconds, 0),
  };
}

/** The section a found line goes to: the one focused (or whose clip is), else the last one. */
export function targetSectionId(sections: readonly Section[], focusedKey: string | null) {
  const item = locateKey(sections, focusedKey);
  const section = item ? sections[item.section] : sections[sections.length - 1];
  return section?.id;
}
