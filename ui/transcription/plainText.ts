// Plain-text transcripts: one speaker, one segment per sentence, timing estimated.

import { newId } from "../model/helpers";
import type { Segment, Transcript } from "../model/types";
import { importedSpeaker, importedTranscript } from "./srt";
import { spreadWords } from "./words";

/** Words of an estimated timing are placed, not heard: a low confidence. */
export const TEXT_WORD_CONFIDENCE = 0.1;

/** A speaking rate of 150 words a minute. */
const WORDS_PER_MINUTE = 150;

/**
 * The estimated length of `text` when spoken: its pieces between runs of white space (white
 * space at the very start or end counts as one empty piece each) at 150 words a minute.
 */
export function estimateSpokenSeconds(text: string): number {
  return (text.split(/\s+/).length / WORDS_PER_MINUTE) * 60;
}

/** Runs of text ended by one or more of ".", "!" and "?", then what remains after the last. */
export function splitSentences(text: string): string[] {
  const sentences: string[] = [];
  const pattern = /[^.!?]+[.!?]+/g;
  let end = 0;
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    sentences.push(match[0]);
    end = match.index + match[0].length;
  }
  if (sentences.length === 0) return [text];
  const rest = text.slice(end);
  if (rest.trim() !== "") sentences.push(rest);
  return sentences;
}

/** Every sentence gets the same share of `durationSeconds`, whatever its length. */
export function parsePlainTranscript(
  text: string,
  sourceFileName: string,
  mediaFilePath: string,
  speakerName: string,
  durationSeconds: number,
): Transcript {
  const speaker = importedSpeaker(speakerName);
  const sentences = splitSentences(text);
  const p = sentences.length;
  const d = durationSeconds;
  const segments: Segment[] = sentences.map((sentence, v) => {
    const start = (v * d) / p;
    const end = ((v + 1) * d) / p;
    const trimmed = sentence.trim();
    return {
      id: newId(),
      speakerId: speaker.id,
      text: trimmed,
      startTime: start,
      endTime: end,
      words: spreadWords(trimmed, start, end, TEXT_WORD_CONFIDENCE, speaker.id),
    };
  });
  return importedTranscript({
    sourceFileName,
    mediaFilePath,
    speaker,
    segments,
    importMethod: "text",
    rawText: text,
    durationSeconds: d,
  });
}
