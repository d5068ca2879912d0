// Cuts a transcript segment into timed sentences, so a request can offer every sentence with its
// own start and end and the model can cut tightly.

import type { Segment, Word } from "../model/types";

export interface TimedSentence {
  text: string;
  startTime: number;
  endTime: number;
}

/** Words that never end a sentence when a period follows them. */
export const sentenceAbbreviations: ReadonlySet<string> = new Set(
  (
    "mr mrs ms dr prof sr jr st rev hon etc eg ie al vs cf ca approx no vol pp fig inc ltd co " +
    "corp dept gov sen rep gen lt col sgt capt cmdr adm asst am pm us uk usa dc ave blvd rd " +
    "jan feb mar apr jun jul aug sep sept oct nov dec phd ba bs ma md"
  ).split(" "),
);

// Straight quotes, parentheses and brackets, and the typographic closing quotes.
const CLOSERS = /["')\]\u201D\u2019\u00BB]+$/;
const SINGLE_LETTER = /^[A-Za-z]$/;
const DIGITS = /^[0-9]+$/;

export function isSentenceEnd(word: string): boolean {
  const bare = word.replace(CLOSERS, "");
  if (bare === "") return false;
  const last = bare[bare.length - 1];
  if (last === "!" || last === "?") return true;
  if (last !== ".") return false;
  if (bare.endsWith("..")) return false;
  const core = bare.replace(/\.+$/, "");
  if (sentenceAbbreviations.has(core.replaceAll(".", "").toLowerCase())) return false;
  if (SINGLE_LETTER.test(core) || DIGITS.test(core)) return false;
  return true;
}

// A word read from a damaged file may lack its text; it then adds nothing to the sentence.
const textOf = (word: Word): string => (typeof word.word === "string" ? word.word : "");

export function splitIntoSentences(segment: Segment): TimedSentence[] {
  const words = segment.words;
  if (!Array.isArray(words) || words.length === 0) {
    return [{ text: segment.text, startTime: segment.startTime, endTime: segment.endTime }];
  }
  const sentences: TimedSentence[] = [];
  let first = 0;
  const close = (last: number) => {
    let text = textOf(words[first] as Word);
    for (let i = first + 1; i <= last; i++) text += " " + textOf(words[i] as Word);
    sentences.push({
      text: text.trim(),
      startTime: (words[first] as Word).startTime,
      endTime: (words[last] as Word).endTime,
    });
    first = last + 1;
  };
  for (let i = 0; i < words.length; i++) {
    if (isSentenceEnd(textOf(words[i] as Word))) close(i);
  }
  if (first < words.length) close(words.length - 1);
  return sentences;
}
