// Which soundbites a selects or thematic export takes, which of them are starred and raised to
// the upper track pair, and which theme each belongs to.

import type { Soundbite, Speaker, Theme, ThemeRange, Transcript } from "../model/types";

export type SoundbiteSource = "segments" | "ai";

interface Span {
  startTime: number;
  endTime: number;
}

/** The shared part of two ranges; 0 when they do not meet. */
function overlap(a: Span, b: Span): number {
  const shared = Math.min(a.endTime, b.endTime) - Math.max(a.startTime, b.startTime);
  return shared > 0 ? shared : 0;
}

function byStart<T extends Span>(items: readonly T[]): T[] {
  // Array.prototype.sort is stable: ties keep their stored order.
  return [...items].sort((a, b) => a.startTime - b.startTime);
}

function activeIndex(transcript: Transcript): number {
  return transcript.activeSoundbiteVersionIndex ?? 0;
}

/** The clips a selects export lays out: the model's active version or the segment version. */
export function soundbitesForSource(
  transcript: Transcript,
  source: SoundbiteSource | string,
): Soundbite[] {
  const versions = transcript.soundbiteVersions ?? [];
  if (versions.length === 0) return [];
  if (source === "ai") {
    const version = versions[activeIndex(transcript)];
    return version && !version.isSegmentBased ? byStart(version.soundbites) : [];
  }
  const segments = versions.find((version) => version.isSegmentBased);
  return segments ? byStart(segments.soundbites) : [];
}

/**
 * Sorted by start, with the longest length: the ranges that can meet [start, end) are those
 * starting after start − longest and before end, found by binary search.
 */
class SpanIndex<T extends Span> {
  readonly items: T[] = [];
  private longest = 0;

  constructor(sorted: readonly T[] = []) {
    for (const item of sorted) {
      this.items.push(item);
      this.longest = Math.max(this.longest, item.endTime - item.startTime);
    }
  }

  private firstStartingAfter(time: number): number {
    let low = 0;
    let high = this.items.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if ((this.items[middle] as T).startTime > time) high = middle;
      else low = middle + 1;
    }
    return low;
  }

  insert(item: T): void {
    this.items.splice(this.firstStartingAfter(item.startTime), 0, item);
    this.longest = Math.max(this.longest, item.endTime - item.startTime);
  }

  some(span: Span, test: (item: T) => boolean): boolean {
    for (
      let i = this.firstStartingAfter(span.startTime - this.longest);
      i < this.items.length;
      i++
    ) {
      const item = this.items[i] as T;
      if (item.startTime >= span.endTime) break;
      if (test(item)) return true;
    }
    return false;
  }
}

/**
 * The starred soundbites of a transcript, from its segment versions and its active version. A
 * star given twice (the same passage starred in two versions) counts once: a soundbite that
 * shares more than 80 % of the shorter of the two with one already kept is dropped.
 */
export function starredSoundbites(transcript: Transcript, includeAiPicks: boolean): Soundbite[] {
  const active = activeIndex(transcript);
  const kept = new SpanIndex<Soundbite>();
  (transcript.soundbiteVersions ?? []).forEach((version, index) => {
    if (!version.isSegmentBased && index !== active) return;
    for (const soundbite of version.soundbites) {
      if (!(soundbite.userSelected || (includeAiPicks && soundbite.aiSelected))) continue;
      const length = soundbite.endTime - soundbite.startTime;
      const repeated = kept.some(soundbite, (other) => {
        const shorter = Math.min(length, other.endTime - other.startTime);
        return overlap(soundbite, other) > 0.8 * shorter;
      });
      if (!repeated) kept.insert(soundbite);
    }
  });
  return byStart(kept.items);
}

/** A test for "raised to V2/A2" against one transcript's starred list, prepared once. */
export function raisedTest(starred: readonly Soundbite[]): (soundbite: Span) => boolean {
  const index = new SpanIndex(byStart(starred));
  return (soundbite) => {
    const half = (soundbite.endTime - soundbite.startTime) / 2;
    return index.some(soundbite, (star) => overlap(soundbite, star) > half);
  };
}

/** Whether a starred soundbite of the same transcript covers more than half of this one. */
export function isRaised(soundbite: Span, starred: readonly Soundbite[]): boolean {
  return raisedTest(starred)(soundbite);
}

function coversHalf(range: Span, soundbite: Span): boolean {
  return overlap(range, soundbite) > (soundbite.endTime - soundbite.startTime) / 2;
}

/** The first theme, in theme order, with a range of the transcript covering most of the clip. */
export function themeOfSoundbite(
  soundbite: Span,
  transcriptId: string,
  themes: readonly Theme[],
): string | undefined {
  for (const theme of themes) {
    for (const range of theme.segments ?? []) {
      if (range.transcriptId === transcriptId && coversHalf(range, soundbite)) return theme.name;
    }
  }
  return undefined;
}

/** Every theme, in theme order and each name once, with a range covering most of the clip. */
export function themesCoveringSoundbite(
  soundbite: Span,
  transcriptId: string,
  themes: readonly Theme[],
): string[] {
  const names: string[] = [];
  for (const theme of themes) {
    if (names.includes(theme.name)) continue;
    const covers = (theme.segments ?? []).some(
      (range) => range.transcriptId === transcriptId && coversHalf(range, soundbite),
    );
    if (covers) names.push(theme.name);
  }
  return names;
}

export interface ThemeEntry {
  soundbite: Soundbite;
  transcript: Transcript;
}

export interface ThemeGroup {
  name: string;
  entries: ThemeEntry[];
}

export const OTHER_CLIPS = "Other Clips";

function isLeftOut(speaker: Speaker | undefined): boolean {
  return speaker !== undefined && (speaker.role === "interviewer" || speaker.excluded === true);
}

interface IndexedRange {
  themeIndex: number;
  range: ThemeRange;
}

/**
 * The soundbites of every transcript sorted under their themes, "Other Clips" last. Empty groups
 * are dropped. Within a group, interviews follow their file names and clips their times.
 */
export function groupSoundbitesByTheme(
  transcripts: readonly Transcript[],
  themes: readonly Theme[],
  source: SoundbiteSource | string,
): ThemeGroup[] {
  const groups = new Map<string, ThemeGroup>();
  const groupOfTheme: ThemeGroup[] = [];
  for (const theme of themes) {
    let group = groups.get(theme.name);
    if (!group) {
      group = { name: theme.name, entries: [] };
      groups.set(theme.name, group);
    }
    groupOfTheme.push(group);
  }
  // An ordered set of names: a theme called "Other Clips" keeps its own place and takes the rest.
  let other = groups.get(OTHER_CLIPS);
  if (!other) {
    other = { name: OTHER_CLIPS, entries: [] };
    groups.set(OTHER_CLIPS, other);
  }

  // Ranges per transcript, so a clip is compared only with the ranges of its own interview.
  const rangesOf = new Map<string, IndexedRange[]>();
  themes.forEach((theme, themeIndex) => {
    for (const range of theme.segments ?? []) {
      const list = rangesOf.get(range.transcriptId) ?? [];
      if (list.length === 0) rangesOf.set(range.transcriptId, list);
      list.push({ themeIndex, range });
    }
  });

  const order = new Map<Transcript, number>();
  transcripts.forEach((transcript, index) => {
    order.set(transcript, index);
    const speakers = new Map(transcript.speakers.map((speaker) => [speaker.id, speaker]));
    const ranges = rangesOf.get(transcript.id) ?? [];
    for (const soundbite of soundbitesForSource(transcript, source)) {
      if (isLeftOut(speakers.get(soundbite.speakerId))) continue;
      // The first theme in theme order wins, whatever the order of the ranges.
      let best = -1;
      for (const { themeIndex, range } of ranges) {
        if ((best < 0 || themeIndex < best) && coversHalf(range, soundbite)) best = themeIndex;
      }
      const group = best < 0 ? other : (groupOfTheme[best] as ThemeGroup);
      group.entries.push({ soundbite, transcript });
    }
  });

  const collator = new Intl.Collator();
  const result: ThemeGroup[] = [];
  for (const group of groups.values()) {
    if (group.entries.length === 0) continue;
    group.entries.sort(
      (a, b) =>
        collator.compare(a.transcript.sourceFileName, b.transcript.sourceFileName) ||
        (order.get(a.transcript) ?? 0) - (order.get(b.transcript) ?? 0) ||
        a.soundbite.startTime - b.soundbite.startTime,
    );
    result.push(group);
  }
  return result;
}
