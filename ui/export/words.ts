// Clip bounds moved onto whole words. A rough cut of hundreds of clips over transcripts of
// hours must not scan every word per clip: words are kept in time order, so the covered words
// are found by binary search. Whether a word list is in order is learnt once per list.

import type { Word } from "../model/types";

export interface TimeRange {
  start: number;
  end: number;
}

const orderedLists = new WeakMap<readonly Word[], boolean>();

/** Starts and ends both never decrease: the covered words then form one run. */
function isTimeOrdered(words: readonly Word[]): boolean {
  let known = orderedLists.get(words);
  if (known === undefined) {
    known = true;
    for (let i = 1; i < words.length; i++) {
      const previous = words[i - 1] as Word;
      const word = words[i] as Word;
      if (!(word.startTime >= previous.startTime && word.endTime >= previous.endTime)) {
        known = false;
        break;
      }
    }
    orderedLists.set(words, known);
  }
  return known;
}

/** The first index whose `key` exceeds `bound` (words.length when none does). */
function firstAbove(words: readonly Word[], bound: number, key: "startTime" | "endTime"): number {
  let low = 0;
  let high = words.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((words[middle] as Word)[key] > bound) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The first index whose `startTime` is not before `bound`. */
function firstNotBefore(words: readonly Word[], bound: number): number {
  let low = 0;
  let high = words.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((words[middle] as Word).startTime >= bound) high = middle;
    else low = middle + 1;
  }
  return low;
}

function snapByScan(start: number, end: number, words: readonly Word[]): TimeRange {
  let first: Word | undefined;
  let last: Word | undefined;
  for (const word of words) {
    if (word.endTime > start && word.startTime < end) {
      first ??= word;
      last = word;
    }
  }
  return first && last ? { start: first.startTime, end: last.endTime } : { start, end };
}

/**
 * The range widened or narrowed to the words it touches: the first word ending after `start`
 * gives the new start, the last word starting before `end` the new end. Without such words the
 * range stays as it is.
 */
export function snapToWords(
  start: number,
  end: number,
  words: readonly Word[] | undefined,
): TimeRange {
  if (!words || words.length === 0) return { start, end };
  if (!isTimeOrdered(words)) return snapByScan(start, end, words);
  const first = firstAbove(words, start, "endTime");
  const last = firstNotBefore(words, end) - 1;
  if (first > last) return { start, end };
  return { start: (words[first] as Word).startTime, end: (words[last] as Word).endTime };
}

/**
 * The part of its media a clip of a cut takes: its times snapped to its transcript's words, or
 * its own times when the transcript is missing or has no words. Every writer of a cut uses it,
 * so timelines, lists and captions agree to the frame.
 */
export function clipMediaRange(
  clip: { startTime: number; endTime: number },
  transcript: { words?: readonly Word[] } | undefined,
): TimeRange {
  return transcript && (transcript.words?.length ?? 0) > 0
    ? snapToWords(clip.startTime, clip.endTime, transcript.words)
    : { start: clip.startTime, end: clip.endTime };
}
