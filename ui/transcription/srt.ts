// SubRip subtitle files read as a one-speaker transcript: one segment per cue, in file order.

import { newId, parseSrtTime } from "../model/helpers";
import type { Segment, Speaker, Transcript } from "../model/types";
import { normalizeLineEnds, spreadWords, stripBom } from "./words";

/** Words of a subtitle cue are timed by share, not heard: a middling confidence. */
export const SRT_WORD_CONFIDENCE = 0.5;

const TIMING = /(\d{2}:\d{2}:\d{2},\d{3})\s*-->\s*(\d{2}:\d{2}:\d{2},\d{3})/;

export function importedSpeaker(speakerName: string): Speaker {
  return { id: newId(), label: "Speaker 1", name: speakerName, role: "subject" };
}

function cueOf(block: string, speakerId: string): Segment | null {
  const lines = block.trim().split("\n");
  if (lines.length < 3) return null;
  const timing = TIMING.exec(lines[1] as string);
  if (!timing) return null;
  const start = parseSrtTime(timing[1] as string);
  const end = parseSrtTime(timing[2] as string);
  const text = lines.slice(2).join(" ").trim();
  return {
    id: newId(),
    speakerId,
    text,
    startTime: start,
    endTime: end,
    words: spreadWords(text, start, end, SRT_WORD_CONFIDENCE, speakerId),
  };
}

/**
 * Cues are blocks separated by blank lines: the cue number (not read), the timing line and one
 * or more lines of text. Blocks without a timing on their second line are passed over. Line ends
 * may be LF, CR LF or a lone CR, and a byte-order mark at the start is ignored.
 */
export function parseSrtTranscript(
  text: string,
  sourceFileName: string,
  mediaFilePath: string,
  speakerName: string,
): Transcript {
  const speaker = importedSpeaker(speakerName);
  const segments: Segment[] = [];
  const body = normalizeLineEnds(stripBom(text)).trim();
  for (const block of body.split(/\n{2,}/)) {
    const cue = cueOf(block, speaker.id);
    if (cue) segments.push(cue);
  }
  return importedTranscript({
    sourceFileName,
    mediaFilePath,
    speaker,
    segments,
    importMethod: "srt",
    rawText: segments.map((s) => s.text).join("\n"),
    durationSeconds: segments[segments.length - 1]?.endTime ?? 0,
  });
}

/** A transcript read from a file made elsewhere: one speaker, no soundbites yet. */
export function importedTranscript(fields: {
  sourceFileName: string;
  mediaFilePath: Transcript["mediaFilePath"];
  speaker: Speaker;
  segments: Segment[];
  importMethod: "srt" | "text";
  rawText: string;
  durationSeconds: number;
}): Transcript {
  const { speaker, segments, ...rest } = fields;
  return {
    id: newId(),
    sourceFileName: rest.sourceFileName,
    mediaFilePath: rest.mediaFilePath,
    speakers: [speaker],
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: rest.importMethod,
    rawText: rest.rawText,
    durationSeconds: rest.durationSeconds,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}
