// Moving a clip or soundbite to the times where its quote is said. The quote text never
// changes; durations and the sums over them follow the new times.

import type { Clip, Narrative, Section, Soundbite, Transcript } from "../../model/types";
import { checkQuote, findQuoteTiming, type QuoteCheck, type QuoteTiming } from "./check";

/** What a row shows: the check, and the times that would fix a differing quote (if found). */
export interface QuoteReport {
  check: QuoteCheck;
  fix: QuoteTiming | null;
}

export function clipQuote(clip: Clip) {
  return {
    text: clip.quoteText,
    transcriptId: clip.transcriptId,
    startTime: clip.startTime,
    endTime: clip.endTime,
  };
}

export function soundbiteQuote(soundbite: Soundbite) {
  return {
    text: soundbite.text,
    transcriptId: soundbite.transcriptId,
    startTime: soundbite.startTime,
    endTime: soundbite.endTime,
  };
}

/** The check of a clip and, when its quote differs, where it is said instead. */
export function reportClip(transcripts: readonly Transcript[], clip: Clip): QuoteReport {
  return report(transcripts, clipQuote(clip));
}

export function reportSoundbite(
  transcripts: readonly Transcript[],
  soundbite: Soundbite,
): QuoteReport {
  return report(transcripts, soundbiteQuote(soundbite));
}

function report(
  transcripts: readonly Transcript[],
  quote: ReturnType<typeof clipQuote>,
): QuoteReport {
  const check = checkQuote(transcripts, quote);
  return { check, fix: check.status === "differs" ? findQuoteTiming(transcripts, quote) : null };
}

function timed<T extends { startTime: number; endTime: number; durationSeconds: number }>(
  item: T,
  timing: Pick<QuoteTiming, "startTime" | "endTime">,
): T {
  return {
    ...item,
    startTime: timing.startTime,
    endTime: timing.endTime,
    durationSeconds: timing.endTime - timing.startTime,
  };
}

function recount(narrative: Narrative, sections: Section[]): Narrative {
  let total = 0;
  for (const section of sections) total += section.durationSeconds;
  return { ...narrative, sections, totalDurationSeconds: total };
}

function withClips(section: Section, clips: Clip[]): Section {
  let duration = 0;
  for (const clip of clips) duration += clip.durationSeconds;
  return { ...section, clips, durationSeconds: duration };
}

/**
 * The narrative with one clip moved to new times; the same narrative record when no clip has
 * that id (so a caller can tell nothing changed).
 */
export function applyClipTiming(
  narrative: Narrative,
  clipId: string,
  timing: Pick<QuoteTiming, "startTime" | "endTime">,
): Narrative {
  let changed = false;
  const sections = narrative.sections.map((section) => {
    if (!section.clips.some((clip) => clip.id === clipId)) return section;
    changed = true;
    return withClips(
      section,
      section.clips.map((clip) => (clip.id === clipId ? timed(clip, timing) : clip)),
    );
  });
  return changed ? recount(narrative, sections) : narrative;
}

/**
 * Every clip whose quote differs and is found elsewhere in its transcript, moved there. Answers
 * the narrative (the same record when nothing was fixed) and how many clips moved.
 */
export function fixAllClips(
  narrative: Narrative,
  transcripts: readonly Transcript[],
): { narrative: Narrative; fixed: number } {
  let fixed = 0;
  const sections = narrative.sections.map((section) => {
    let sectionChanged = false;
    const clips = section.clips.map((clip) => {
      const { fix } = reportClip(transcripts, clip);
      if (!fix) return clip;
      fixed++;
      sectionChanged = true;
      return timed(clip, fix);
    });
    return sectionChanged ? withClips(section, clips) : section;
  });
  return { narrative: fixed > 0 ? recount(narrative, sections) : narrative, fixed };
}

export function applySoundbiteTiming(
  soundbite: Soundbite,
  timing: Pick<QuoteTiming, "startTime" | "endTime">,
): Soundbite {
  return timed(soundbite, timing);
}

/**
 * The transcript with one soundbite (in whichever of its versions holds it) moved to new
 * times; the same record when no soundbite has that id.
 */
export function applyTranscriptSoundbiteTiming(
  transcript: Transcript,
  soundbiteId: string,
  timing: Pick<QuoteTiming, "startTime" | "endTime">,
): Transcript {
  let changed = false;
  const versions = (transcript.soundbiteVersions ?? []).map((version) => {
    if (!version.soundbites.some((s) => s.id === soundbiteId)) return version;
    changed = true;
    return {
      ...version,
      soundbites: version.soundbites.map((s) => (s.id === soundbiteId ? timed(s, timing) : s)),
    };
  });
  return changed ? { ...transcript, soundbiteVersions: versions } : transcript;
}
