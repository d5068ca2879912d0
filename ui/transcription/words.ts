// Small text and timing helpers shared by the transcript readers.

import type { Word } from "../model/types";

const BOM = "\uFEFF";

/** The text without a leading byte-order mark, which editors on Windows put before UTF-8. */
export function stripBom(text: string): string {
  return text.startsWith(BOM) ? text.slice(1) : text;
}

/** CR LF (Windows) and a lone CR (classic Mac) turned into LF. */
export function normalizeLineEnds(text: string): string {
  return text.indexOf("\r") < 0 ? text : text.replace(/\r\n?/g, "\n");
}

/** The non-empty pieces between runs of white space. */
export function splitWords(text: string): string[] {
  return text.split(/\s+/).filter((piece) => piece !== "");
}

/**
 * Words of `text` sharing the span from `start` to `end` equally, whatever their length:
 * word i runs from start + i × (end − start) / k to start + (i + 1) × (end − start) / k.
 */
export function spreadWords(
  text: string,
  start: number,
  end: number,
  confidence: number,
  speakerId: string,
): Word[] {
  const pieces = splitWords(text);
  const k = pieces.length;
  const span = end - start;
  return pieces.map((word, i) => ({
    word,
    startTime: start + (i * span) / k,
    endTime: start + ((i + 1) * span) / k,
    confidence,
    speakerId,
  }));
}
