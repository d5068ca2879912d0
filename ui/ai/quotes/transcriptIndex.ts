// A transcript's words prepared once for every quote checked against it: the plain and
// canonical forms, and which transcript word each came from. Records are replaced, never
// changed, so an index stays valid as long as its transcript record lives.

import type { Transcript, Word } from "../../model/types";
import { canonicalWords, plainWordsOfWord, type CanonicalWord } from "./normalise";

export interface TranscriptIndex {
  words: readonly Word[];
  /** Plain words of the whole transcript, in order. */
  plain: string[];
  /** For each plain word, the index of the transcript word it came from. */
  plainOrigin: Int32Array;
  /** For each transcript word, its first plain word (its plain words run to the next one's). */
  plainStart: Int32Array;
  canonical: CanonicalWord[];
  canonicalText: string[];
  /** Whether the words are in time order, so a range can be found by halving. */
  timeOrdered: boolean;
}

const cache = new WeakMap<Transcript, TranscriptIndex>();
const ordered = new WeakMap<Transcript, boolean>();

/**
 * Whether a transcript's words are in time order (cached). Checking a quote needs only this
 * and the words of its range, so the first showing of a long narrative does not wait for every
 * transcript's whole word index.
 */
export function isTimeOrdered(transcript: Transcript): boolean {
  const known = ordered.get(transcript);
  if (known !== undefined) return known;
  const words = transcript.words ?? [];
  let inOrder = true;
  for (let w = 1; w < words.length && inOrder; w++) {
    if ((words[w] as Word).startTime < (words[w - 1] as Word).startTime) inOrder = false;
  }
  ordered.set(transcript, inOrder);
  return inOrder;
}

export function indexTranscript(transcript: Transcript): TranscriptIndex {
  const known = cache.get(transcript);
  if (known) return known;
  const words = transcript.words ?? [];
  const plain: string[] = [];
  const origin: number[] = [];
  const plainStart = new Int32Array(words.length + 1);
  let timeOrdered = true;
  for (let w = 0; w < words.length; w++) {
    const word = words[w] as Word;
    plainStart[w] = plain.length;
    for (const p of plainWordsOfWord(word.word)) {
      plain.push(p);
      origin.push(w);
    }
    if (w > 0 && word.startTime < (words[w - 1] as Word).startTime) timeOrdered = false;
  }
  plainStart[words.length] = plain.length;
  const canonical = canonicalWords(plain);
  const index: TranscriptIndex = {
    words,
    plain,
    plainOrigin: Int32Array.from(origin),
    plainStart,
    canonical,
    canonicalText: canonical.map((c) => c.word),
    timeOrdered,
  };
  cache.set(transcript, index);
  return index;
}

function midpoint(word: Word): number {
  return (word.startTime + word.endTime) / 2;
}

/**
 * The transcript words a time range plays: those whose middle lies inside it, so a range that
 * cuts a word in half keeps the word only when most of it is heard. Answers [first, last]
 * word indices, or null when the range holds none.
 */
export function wordsInRange(
  index: Pick<TranscriptIndex, "words" | "timeOrdered">,
  startTime: number,
  endTime: number,
): { first: number; last: number } | null {
  const { words } = index;
  if (!index.timeOrdered) {
    let first = -1;
    let last = -1;
    words.forEach((word, w) => {
      const mid = midpoint(word);
      if (mid >= startTime && mid <= endTime) {
        if (first < 0) first = w;
        last = w;
      }
    });
    return first < 0 ? null : { first, last };
  }
  // Middles of time-ordered words are ordered as long as no word is longer than its
  // successor's offset; halving by start time and then walking covers both.
  let low = 0;
  let high = words.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if ((words[mid] as Word).endTime < startTime) low = mid + 1;
    else high = mid;
  }
  let first = -1;
  let last = -1;
  for (let w = low; w < words.length; w++) {
    const word = words[w] as Word;
    if (word.startTime > endTime) break;
    const mid = midpoint(word);
    if (mid >= startTime && mid <= endTime) {
      if (first < 0) first = w;
      last = w;
    }
  }
  return first < 0 ? null : { first, last };
}
