// An editor's correction of a segment's text, laid onto the segment's timed words. The new words
// are aligned to the old ones by a word-level diff on their plain forms (case, accents and
// punctuation ignored), so a word whose spelling alone changed is still the word that was
// spoken at that time. Unchanged words and runs of replaced words keep the time they held;
// inserted words share the gap they fill. The segment's own times never move.

import { plainWordsOfWord } from "../ai/quotes/normalise";
import type { Segment, SoundbiteVersion, Transcript, Word } from "../model/types";

export const EMPTY_CORRECTION =
  "A correction cannot leave the segment without words: remove words, not the segment.";

/**
 * Above this many cells (old words times new words, after the common start and end are set
 * aside) the changed middle is taken as one replaced run instead of being diffed: the table
 * of a diff grows with the product, and a pasted book must not hang the page.
 */
export const MAX_DIFF_CELLS = 4_000_000;

/** Confidence of a word the editor typed: it is what was said. */
export const TYPED_CONFIDENCE = 1;

/** The words of a typed text: runs of anything but white space and control characters. */
export function correctionTokens(text: string): string[] {
  return text.split(/[\s\p{Cc}]+/u).filter((t) => t !== "");
}

/** A run of old words [oldStart, oldEnd) and new words [newStart, newEnd); `same` when equal. */
export interface Hunk {
  same: boolean;
  oldStart: number;
  oldEnd: number;
  newStart: number;
  newEnd: number;
}

function keyOf(word: string): string {
  const plain = plainWordsOfWord(word);
  return plain.length > 0 ? plain.join(" ") : word;
}

/** Each key as a small integer, so the diff compares numbers. */
function numbered(a: readonly string[], b: readonly string[]): [Int32Array, Int32Array] {
  const ids = new Map<string, number>();
  const idOf = (key: string) => {
    let id = ids.get(key);
    if (id === undefined) {
      id = ids.size;
      ids.set(key, id);
    }
    return id;
  };
  return [Int32Array.from(a, idOf), Int32Array.from(b, idOf)];
}

/**
 * The diff of two key lists as runs, in order. The common start and end are matched first;
 * the middle by longest common subsequence when its table stays under `maxCells`, otherwise
 * as one changed run.
 */
export function diffKeys(
  oldKeys: readonly string[],
  newKeys: readonly string[],
  maxCells = MAX_DIFF_CELLS,
): Hunk[] {
  const [a, b] = numbered(oldKeys, newKeys);
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (
    tail < a.length - head &&
    tail < b.length - head &&
    a[a.length - 1 - tail] === b[b.length - 1 - tail]
  ) {
    tail++;
  }
  // Pairs of (old index, new index) that are the same word, in order.
  const matches: [number, number][] = [];
  for (let i = 0; i < head; i++) matches.push([i, i]);
  const n = a.length - head - tail;
  const m = b.length - head - tail;
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= maxCells) {
    // lengths[i * (m + 1) + j]: the longest common run of a[head + i..] and b[head + j..].
    const width = m + 1;
    const lengths = new Uint32Array((n + 1) * width);
    for (let i = n - 1; i >= 0; i--) {
      for (let j = m - 1; j >= 0; j--) {
        lengths[i * width + j] =
          a[head + i] === b[head + j]
            ? (lengths[(i + 1) * width + j + 1] as number) + 1
            : Math.max(
                lengths[(i + 1) * width + j] as number,
                lengths[i * width + j + 1] as number,
              );
      }
    }
    let i = 0;
    let j = 0;
    while (i < n && j < m) {
      if (a[head + i] === b[head + j]) {
        matches.push([head + i, head + j]);
        i++;
        j++;
      } else if (
        (lengths[(i + 1) * width + j] as number) >= (lengths[i * width + j + 1] as number)
      ) {
        i++;
      } else {
        j++;
      }
    }
  }
  for (let t = tail; t > 0; t--) matches.push([a.length - t, b.length - t]);

  const hunks: Hunk[] = [];
  const push = (
    same: boolean,
    oldStart: number,
    oldEnd: number,
    newStart: number,
    newEnd: number,
  ) => {
    if (oldStart === oldEnd && newStart === newEnd) return;
    const last = hunks[hunks.length - 1];
    if (last && last.same === same) {
      last.oldEnd = oldEnd;
      last.newEnd = newEnd;
    } else {
      hunks.push({ same, oldStart, oldEnd, newStart, newEnd });
    }
  };
  let oi = 0;
  let ni = 0;
  for (const [o, nw] of matches) {
    push(false, oi, o, ni, nw);
    push(true, o, o + 1, nw, nw + 1);
    oi = o + 1;
    ni = nw + 1;
  }
  push(false, oi, a.length, ni, b.length);
  return hunks;
}

function clampTo(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

/**
 * The new words with times taken from `old`, every time within [start, end]: unchanged words
 * and a run replaced word for word keep their own times; a run replaced by a different number
 * of words shares the time the old run held; inserted words share the gap between the words
 * around them (or the segment's edge).
 */
export function alignCorrection(
  old: readonly Word[],
  tokens: readonly string[],
  span: { startTime: number; endTime: number; speakerId: string },
  maxCells = MAX_DIFF_CELLS,
): Word[] {
  const low = span.startTime;
  const high = Math.max(span.startTime, span.endTime);
  const clamp = (t: number) => clampTo(t, low, high);
  const typed = (word: string, startTime: number, endTime: number): Word => ({
    word,
    startTime,
    endTime,
    confidence: TYPED_CONFIDENCE,
    speakerId: span.speakerId,
  });
  const kept = (from: Word, word: string): Word => {
    const startTime = clamp(from.startTime);
    const endTime = Math.max(startTime, clamp(from.endTime));
    if (from.word === word && from.startTime === startTime && from.endTime === endTime) {
      return from;
    }
    return { ...from, word, startTime, endTime };
  };
  const shared = (words: readonly string[], from: number, to: number): Word[] => {
    const begin = clamp(from);
    const finish = Math.max(begin, clamp(to));
    const share = (finish - begin) / words.length;
    return words.map((w, k) =>
      typed(w, begin + k * share, k === words.length - 1 ? finish : begin + (k + 1) * share),
    );
  };

  const hunks = diffKeys(
    old.map((w) => keyOf(w.word)),
    tokens.map(keyOf),
    maxCells,
  );
  const result: Word[] = [];
  hunks.forEach((hunk, h) => {
    const oldRun = old.slice(hunk.oldStart, hunk.oldEnd);
    const newRun = tokens.slice(hunk.newStart, hunk.newEnd);
    if (hunk.same) {
      oldRun.forEach((w, k) => result.push(kept(w, newRun[k] as string)));
      return;
    }
    if (newRun.length === 0) return;
    if (oldRun.length === newRun.length) {
      oldRun.forEach((w, k) => {
        const startTime = clamp(w.startTime);
        result.push(typed(newRun[k] as string, startTime, Math.max(startTime, clamp(w.endTime))));
      });
      return;
    }
    if (oldRun.length > 0) {
      const first = oldRun[0] as Word;
      const last = oldRun[oldRun.length - 1] as Word;
      result.push(...shared(newRun, first.startTime, last.endTime));
      return;
    }
    const before = result[result.length - 1];
    const next = hunks[h + 1];
    const after = next ? old[next.oldStart] : undefined;
    result.push(...shared(newRun, before ? before.endTime : low, after ? after.startTime : high));
  });
  return result;
}

export type CorrectionOutcome = { ok: true; segment: Segment } | { ok: false; message: string };

/**
 * The segment with its text corrected to `text` (white space runs as single spaces), its words
 * aligned and marked as corrected; the same record when the text has the words it has already
 * (spacing aside).
 */
export function correctSegment(segment: Segment, text: string): CorrectionOutcome {
  const tokens = correctionTokens(text);
  if (tokens.length === 0) return { ok: false, message: EMPTY_CORRECTION };
  const had = correctionTokens(segment.text);
  if (had.length === tokens.length && had.every((t, k) => t === tokens[k])) {
    return { ok: true, segment };
  }
  const corrected = tokens.join(" ");
  const words = alignCorrection(segment.words ?? [], tokens, segment);
  return { ok: true, segment: { ...segment, text: corrected, words, corrected: true } };
}

function sameTimedWords(a: readonly Word[], b: readonly Word[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((w, k) => {
    const v = b[k] as Word;
    return w.word === v.word && w.startTime === v.startTime && w.endTime === v.endTime;
  });
}

/**
 * The segment-based soundbite versions with the soundbite that is `previous` (its times and
 * text) saying `next`'s text; stars and every other soundbite are left as they are.
 */
function followInSegmentVersions(
  versions: readonly SoundbiteVersion[],
  previous: Segment,
  next: Segment,
): SoundbiteVersion[] | undefined {
  let changed = false;
  const followed = versions.map((version) => {
    if (version.isSegmentBased !== true) return version;
    let touched = false;
    const soundbites = version.soundbites.map((bite) => {
      if (
        bite.startTime !== previous.startTime ||
        bite.endTime !== previous.endTime ||
        bite.text !== previous.text
      ) {
        return bite;
      }
      touched = true;
      return { ...bite, text: next.text };
    });
    if (!touched) return version;
    changed = true;
    return { ...version, soundbites };
  });
  return changed ? followed : undefined;
}

/**
 * The transcript with segment `next.id` replaced by `next`, and the segment's words replaced
 * in the transcript's own word list too, which holds every segment's words in segment order.
 * The segment's own soundbite in the segment-based versions follows its text. Undefined when
 * the transcript has no such segment.
 */
export function withSegment(transcript: Transcript, next: Segment): Transcript | undefined {
  const index = transcript.segments.findIndex((s) => s.id === next.id);
  const previous = transcript.segments[index];
  if (!previous) return undefined;
  if (previous === next) return transcript;
  const segments = transcript.segments.slice();
  segments[index] = next;
  const all = transcript.words ?? [];
  let offset = 0;
  for (let s = 0; s < index; s++) offset += (transcript.segments[s] as Segment).words?.length ?? 0;
  const oldWords = previous.words ?? [];
  const inPlace = sameTimedWords(all.slice(offset, offset + oldWords.length), oldWords);
  const words = inPlace
    ? [...all.slice(0, offset), ...(next.words ?? []), ...all.slice(offset + oldWords.length)]
    : segments.flatMap((s) => s.words ?? []);
  const versions =
    previous.text === next.text
      ? undefined
      : followInSegmentVersions(transcript.soundbiteVersions ?? [], previous, next);
  return { ...transcript, segments, words, ...(versions ? { soundbiteVersions: versions } : {}) };
}

/** How many of the transcript's segments an editor corrected. */
export function correctedCount(transcript: Transcript): number {
  let count = 0;
  for (const segment of transcript.segments) if (segment.corrected === true) count++;
  return count;
}
