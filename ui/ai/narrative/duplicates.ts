// Removes clips that repeat a quote, or start within two seconds of another clip of the same
// interview; of each such pair the longer clip stays.

import type { Clip, Section } from "../../model/types";
import { compareTimes } from "../text";

export const START_PROXIMITY_SECONDS = 2;
export const WORD_OVERLAP_THRESHOLD = 0.6;

/** Trimmed, lower case, every run of white space one space. */
export function normalizeQuote(quote: unknown): string {
  return typeof quote === "string" ? quote.trim().toLowerCase().replace(/\s+/g, " ") : "";
}

function wordsOf(text: string): Set<string> {
  return new Set(text.split(" ").filter((word) => word !== ""));
}

/** The text with only ASCII letters, digits, underscores and single spaces left. */
function bareOf(text: string): string {
  return text
    .replace(/[^A-Za-z0-9_\s]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

function overlapExceeds(shared: number, sizeA: number, sizeB: number): boolean {
  const union = sizeA + sizeB - shared;
  return union > 0 && shared / union > WORD_OVERLAP_THRESHOLD;
}

/** The shorter bare text (the first when both are as long) is non-empty and inside the other. */
function contained(a: string, b: string): boolean {
  const [shorter, longer] = b.length < a.length ? [b, a] : [a, b];
  return shorter !== "" && longer.includes(shorter);
}

/** Whether two normalised quotes say the same: mostly the same words, or one inside the other. */
export function isSimilarQuote(a: string, b: string): boolean {
  const wordsA = wordsOf(a);
  const wordsB = wordsOf(b);
  let shared = 0;
  for (const word of wordsA) if (wordsB.has(word)) shared++;
  return overlapExceeds(shared, wordsA.size, wordsB.size) || contained(bareOf(a), bareOf(b));
}

/** A kept clip with the forms of its quote that the comparisons need, made once. */
interface Kept {
  clip: Clip;
  text: string;
  bare: string;
  wordCount: number;
}

/**
 * Finds, for each new quote, the first kept clip it repeats. Word overlap is counted through an
 * index from words to the kept quotes holding them, so a quote is only compared word by word
 * with quotes it shares words with, instead of with every kept one.
 */
class KeptQuotes {
  readonly entries: Kept[] = [];
  private readonly wordIds = new Map<string, number>();
  private readonly holders: Kept[][] = [];

  private idsOf(text: string): number[] {
    const ids: number[] = [];
    for (const word of wordsOf(text)) {
      let id = this.wordIds.get(word);
      if (id === undefined) {
        id = this.wordIds.size;
        this.wordIds.set(word, id);
        this.holders.push([]);
      }
      ids.push(id);
    }
    return ids;
  }

  /** The entry for a quote and the index of the first kept quote it repeats, or -1. */
  match(clip: Clip, text: string): { entry: Kept; index: number; ids: number[] } {
    const ids = this.idsOf(text);
    const entry: Kept = { clip, text, bare: bareOf(text), wordCount: ids.length };
    const shared = new Map<Kept, number>();
    for (const id of ids) {
      for (const holder of this.holders[id] as Kept[]) {
        shared.set(holder, (shared.get(holder) ?? 0) + 1);
      }
    }
    const overlapping = new Set<Kept>();
    for (const [holder, count] of shared) {
      if (overlapExceeds(count, holder.wordCount, entry.wordCount)) overlapping.add(holder);
    }
    const index = this.entries.findIndex(
      (kept) => kept.text === text || overlapping.has(kept) || contained(entry.bare, kept.bare),
    );
    return { entry, index, ids };
  }

  /** Keeps `entry` at `index` (a new one at the end when -1). */
  keep(entry: Kept, ids: readonly number[], index = -1): void {
    if (index < 0) this.entries.push(entry);
    else this.entries[index] = entry;
    // A replaced quote stays listed under its words but is no longer an entry, so it never
    // matches again.
    for (const id of ids) (this.holders[id] as Kept[]).push(entry);
  }
}

interface WithSections {
  sections: Section[];
  totalDurationSeconds: number;
}

/**
 * The narrative without its duplicate clips, sections left empty removed and the durations
 * summed again. The given record is not changed; reserve material is not looked at.
 */
export function removeDuplicateClips<N extends WithSections>(narrative: N): N {
  const kept = new KeptQuotes();
  const removed = new Set<string>();
  for (const section of narrative.sections) {
    for (const clip of section.clips) {
      const { entry, index, ids } = kept.match(clip, normalizeQuote(clip.quoteText));
      let match = index;
      if (match < 0) {
        match = kept.entries.findIndex(
          (other) =>
            other.clip.transcriptId === clip.transcriptId &&
            Math.abs(compareTimes(other.clip.startTime, clip.startTime)) <=
              START_PROXIMITY_SECONDS * 1000,
        );
      }
      if (match < 0) {
        kept.keep(entry, ids);
        continue;
      }
      const other = kept.entries[match] as Kept;
      if (compareTimes(clip.durationSeconds, other.clip.durationSeconds) > 0) {
        removed.add(other.clip.id);
        kept.keep(entry, ids, match);
      } else {
        removed.add(clip.id);
      }
    }
  }

  const sections: Section[] = [];
  for (const section of narrative.sections) {
    const clips = section.clips.filter((clip) => !removed.has(clip.id));
    if (clips.length === 0) continue;
    let duration = 0;
    for (const clip of clips) duration += clip.durationSeconds;
    sections.push({ ...section, clips, durationSeconds: duration });
  }
  let total = 0;
  for (const section of sections) total += section.durationSeconds;
  return { ...narrative, sections, totalDurationSeconds: total };
}
