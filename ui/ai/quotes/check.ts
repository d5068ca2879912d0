// Whether a quote the model gave is what the transcript holds at the quote's times, and where
// in the same transcript it is said when it is not there.

import type { Transcript, Word } from "../../model/types";
import { alignWords, findOccurrences } from "./align";
import { canonicalWords, plainWords, plainWordsOfWord } from "./normalise";
import {
  indexTranscript,
  isTimeOrdered,
  wordsInRange,
  type TranscriptIndex,
} from "./transcriptIndex";

export type QuoteStatus = "matches" | "close" | "differs" | "no timing";

/** One word the transcript says in the range, and whether the quote has it too. */
export interface RangeWord {
  text: string;
  inQuote: boolean;
}

export interface QuoteCheck {
  status: QuoteStatus;
  /** The transcript's own words of the range, as spoken ("" when none or no timing). */
  transcriptText: string;
  /** The same words one by one, marked where the quote departs from them. */
  rangeWords: RangeWord[];
}

/** Times where a quote is said, found in its transcript. */
export interface QuoteTiming {
  startTime: number;
  endTime: number;
  /** Words that differ between the quote and the transcript there (0: word for word). */
  distance: number;
}

/** A quote and the times the model gave it. */
export interface TimedQuote {
  text: string;
  transcriptId: string;
  startTime: number;
  endTime: number;
}

/**
 * How many words may differ for two word lists to count as the same quote: one in ten, so a
 * long quote may drop a word but a short one must be exact (after fillers and numbers).
 */
export function allowedDifferences(words: number): number {
  return Math.floor(words / 10);
}

function sameWords(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((word, i) => word === b[i]);
}

function transcriptOf(transcripts: readonly Transcript[], id: string): Transcript | undefined {
  return transcripts.find((t) => t.id === id);
}

function hasTiming(transcript: Transcript | undefined): transcript is Transcript {
  return transcript !== undefined && (transcript.words ?? []).length > 0;
}

const NO_TIMING: QuoteCheck = { status: "no timing", transcriptText: "", rangeWords: [] };

/** Checks one quote against the transcript words of its range. */
export function checkQuoteIn(
  transcript: Transcript | undefined,
  text: string,
  startTime: number,
  endTime: number,
): QuoteCheck {
  if (!hasTiming(transcript)) return NO_TIMING;
  const words = transcript.words;
  const range = wordsInRange({ words, timeOrdered: isTimeOrdered(transcript) }, startTime, endTime);
  const quotePlain = plainWords(text);
  if (!range) {
    return {
      status: quotePlain.length === 0 ? "matches" : "differs",
      transcriptText: "",
      rangeWords: [],
    };
  }
  const spoken = words.slice(range.first, range.last + 1);
  // The plain words of the range, and where each spoken word's own plain words start.
  const rangePlain: string[] = [];
  const starts: number[] = [];
  for (const word of spoken) {
    starts.push(rangePlain.length);
    for (const p of plainWordsOfWord(word.word)) rangePlain.push(p);
  }
  starts.push(rangePlain.length);
  const transcriptText = spoken.map((w) => w.word).join(" ");
  const status = compareWords(quotePlain, rangePlain);
  if (status === "matches") {
    return {
      status,
      transcriptText,
      rangeWords: spoken.map((w) => ({ text: w.word, inQuote: true })),
    };
  }
  const { sharedB } = alignWords(quotePlain, rangePlain);
  const rangeWords = spoken.map((word, k) => {
    let inQuote = true;
    for (let p = starts[k] as number; p < (starts[k + 1] as number); p++) {
      if (!sharedB[p]) inQuote = false;
    }
    return { text: word.word, inQuote };
  });
  return { status, transcriptText, rangeWords };
}

function compareWords(quote: readonly string[], spoken: readonly string[]): QuoteStatus {
  if (sameWords(quote, spoken)) return "matches";
  const a = canonicalWords(quote).map((c) => c.word);
  const b = canonicalWords(spoken).map((c) => c.word);
  if (sameWords(a, b)) return "close";
  const longer = Math.max(a.length, b.length);
  return alignWords(a, b).distance <= allowedDifferences(longer) ? "close" : "differs";
}

/** Checks a clip's or soundbite's quote against its project's transcripts. */
export function checkQuote(transcripts: readonly Transcript[], quote: TimedQuote): QuoteCheck {
  return checkQuoteIn(
    transcriptOf(transcripts, quote.transcriptId),
    quote.text,
    quote.startTime,
    quote.endTime,
  );
}

/**
 * Where the quote is said in its own transcript: the contiguous words that match it best
 * (fewest differing words, within the allowance of a "close" quote), and among equally good
 * ones the one nearest the times the model gave. Null when it is said nowhere, when the
 * transcript has no word timing, or when the best place is where the quote already is.
 */
export function findQuoteTiming(
  transcripts: readonly Transcript[],
  quote: TimedQuote,
): QuoteTiming | null {
  const transcript = transcriptOf(transcripts, quote.transcriptId);
  if (!hasTiming(transcript)) return null;
  const index = indexTranscript(transcript);
  const needle = canonicalWords(plainWords(quote.text)).map((c) => c.word);
  if (needle.length === 0) return null;
  const found = findOccurrences(needle, index.canonicalText, allowedDifferences(needle.length));
  let best: QuoteTiming | null = null;
  let bestGap = Infinity;
  for (const occurrence of found) {
    const timing = timingOf(index, occurrence.start, occurrence.end, occurrence.distance);
    const gap = Math.abs(timing.startTime - quote.startTime);
    if (
      best === null ||
      timing.distance < best.distance ||
      (timing.distance === best.distance && gap < bestGap)
    ) {
      best = timing;
      bestGap = gap;
    }
  }
  if (best === null) return null;
  if (best.startTime === quote.startTime && best.endTime === quote.endTime) return null;
  return best;
}

function timingOf(
  index: TranscriptIndex,
  start: number,
  end: number,
  distance: number,
): QuoteTiming {
  const firstPlain = (index.canonical[start] as { from: number }).from;
  const lastPlain = (index.canonical[end] as { to: number }).to;
  const firstWord = index.words[index.plainOrigin[firstPlain] as number] as Word;
  const lastWord = index.words[index.plainOrigin[lastPlain] as number] as Word;
  return { startTime: firstWord.startTime, endTime: lastWord.endTime, distance };
}
