// The stretch of a found line that becomes a clip or a soundbite: the sentence that holds the
// search terms, or the sentences from the first term to the last when they fall apart.

import { splitIntoSentences, type TimedSentence } from "../../ai/sentences";
import type { Segment } from "../types";
import { buildLineIndex } from "./lineIndex";
import { matchSegment } from "./match";
import type { Query } from "./query";

function sentenceIndex(sentences: readonly TimedSentence[]) {
  return buildLineIndex({
    id: "",
    sourceFileName: "",
    mediaFilePath: "",
    speakers: [],
    segments: sentences.map((s, i) => ({
      id: String(i),
      speakerId: "",
      text: s.text,
      startTime: s.startTime,
      endTime: s.endTime,
      words: [],
    })),
    words: [],
    importMethod: "text",
    rawText: "",
    durationSeconds: 0,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: -1,
  });
}

export function sentenceRange(segment: Segment, query: Query): TimedSentence {
  const whole = { text: segment.text, startTime: segment.startTime, endTime: segment.endTime };
  const sentences = splitIntoSentences(segment);
  if (sentences.length <= 1 || query.terms.length === 0) return sentences[0] ?? whole;
  const index = sentenceIndex(sentences);
  let first = -1;
  let last = -1;
  for (let i = 0; i < sentences.length; i++) {
    if (matchSegment(index, query, i)) return sentences[i] as TimedSentence;
    const holdsSome = query.terms.some((term) => matchSegment(index, { terms: [term] }, i));
    if (!holdsSome) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return whole;
  const span = sentences.slice(first, last + 1);
  return {
    text: span.map((s) => s.text).join(" "),
    startTime: (span[0] as TimedSentence).startTime,
    endTime: (span[span.length - 1] as TimedSentence).endTime,
  };
}
