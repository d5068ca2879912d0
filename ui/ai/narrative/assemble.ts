// Turns a validated rough-cut answer into a narrative record: fresh ids, computed durations,
// clips under the minimum length dropped, highlights placed by the answer's flat clip order.

import { newId, nowTimestamp } from "../../model/helpers";
import type {
  Clip,
  Narrative,
  NarrativeTheme,
  ReserveClip,
  ReserveSection,
  Section,
} from "../../model/types";
import { compareTimes } from "../text";
import { isRecord, isValidClip, type AnswerClip, type NarrativeAnswer } from "./validate";

export const MIN_CLIP_SECONDS = 3;

/** A narrative before the caller names the model that made it. */
export type AssembledNarrative = Omit<Narrative, "modelChoice">;

export interface AssemblyClock {
  now(): string;
  newId(): string;
}

const systemClock: AssemblyClock = { now: nowTimestamp, newId };

/**
 * Copies the text members the answer gave; a member it left out (or gave as another type)
 * stays absent, and every reader takes an absent text as empty.
 */
function texts<K extends string>(
  source: Record<string, unknown>,
  keys: readonly K[],
): Partial<Record<K, string>> {
  const copied: Partial<Record<K, string>> = {};
  for (const key of keys) {
    const value = source[key];
    if (typeof value === "string") copied[key] = value;
  }
  return copied;
}

const CLIP_TEXTS = ["sourceFileName", "speakerName", "quoteText"] as const;

function sumDurations(items: readonly { durationSeconds: number }[]): number {
  let total = 0;
  for (const item of items) total += item.durationSeconds;
  return total;
}

function clipOf(clip: AnswerClip, highlighted: boolean, clock: AssemblyClock): Clip {
  return {
    id: clock.newId(),
    transcriptId: clip.transcriptId,
    ...texts(clip, CLIP_TEXTS),
    startTime: clip.startTime,
    endTime: clip.endTime,
    ...texts(clip, ["rationale"]),
    durationSeconds: clip.endTime - clip.startTime,
    highlighted,
  } as Clip;
}

function reserveClipOf(clip: AnswerClip): ReserveClip {
  return {
    transcriptId: clip.transcriptId,
    ...texts(clip, CLIP_TEXTS),
    startTime: clip.startTime,
    endTime: clip.endTime,
    durationSeconds: clip.endTime - clip.startTime,
    ...texts(clip, ["whyCut", "suggestedPlacement"]),
  } as ReserveClip;
}

/**
 * Reserve clips keep every length, but one without usable times could neither be shown nor
 * inserted into the cut, so it is left out.
 */
function reserveClipsOf(value: unknown): ReserveClip[] {
  return Array.isArray(value) ? value.filter(isValidClip).map(reserveClipOf) : [];
}

function reserveSectionsOf(value: unknown): ReserveSection[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRecord).map(
    (section) =>
      ({
        ...texts(section, ["title", "description", "whyCut"]),
        suggestedPlacement:
          typeof section.suggestedPlacement === "string" ? section.suggestedPlacement : "",
        clips: reserveClipsOf(section.clips),
      }) as ReserveSection,
  );
}

function themesOf(value: unknown): NarrativeTheme[] {
  return Array.isArray(value) ? (value.filter(isRecord) as NarrativeTheme[]) : [];
}

export function assembleNarrative(
  answer: NarrativeAnswer,
  feedback?: string,
  clock: AssemblyClock = systemClock,
): AssembledNarrative {
  const highlights = new Set(
    Array.isArray(answer.highlightedClipIndices)
      ? answer.highlightedClipIndices.filter((n): n is number => typeof n === "number")
      : [],
  );
  // Counts every clip of the answer, kept or dropped: the highlights refer to the answer's order.
  let flatIndex = 0;
  const sections: Section[] = answer.sections.map((section) => {
    const clips: Clip[] = [];
    for (const clip of section.clips as AnswerClip[]) {
      const index = flatIndex++;
      if (compareTimes(clip.endTime - clip.startTime, MIN_CLIP_SECONDS) < 0) continue;
      clips.push(clipOf(clip, highlights.has(index), clock));
    }
    return {
      id: clock.newId(),
      title: section.title,
      ...texts(section, ["description", "editorialRationale"]),
      clips,
      ...(isRecord(section.narration) ? { narration: section.narration } : {}),
      durationSeconds: sumDurations(clips),
    } as Section;
  });

  const reserveSections = reserveSectionsOf(answer.reserveSections);
  const reserveClips = reserveClipsOf(answer.reserveClips);
  return {
    id: clock.newId(),
    createdAt: clock.now(),
    ...(feedback !== undefined && feedback !== "" ? { feedback } : {}),
    sections,
    totalDurationSeconds: sumDurations(sections),
    ...texts(answer, ["editorialSummary"]),
    themes: themesOf(answer.themes),
    ...(reserveSections.length > 0 ? { reserveSections } : {}),
    ...(reserveClips.length > 0 ? { reserveClips } : {}),
  } as AssembledNarrative;
}
