// The transcript blocks of the rough-cut and story-outline requests: a header per transcript and
// one timed line per sentence or segment, without the speakers that are left out.

import { formatDuration } from "../model/helpers";
import type { Transcript } from "../model/types";
import { oneDecimal } from "./text";

/** The four header lines and the empty line after them. */
export function transcriptHeader(transcript: Transcript, leftOut: ReadonlySet<string>): string {
  const speakers = transcript.speakers
    .filter((speaker) => !leftOut.has(speaker.id))
    .map((speaker) => speaker.name)
    .join(", ");
  return (
    `=== TRANSCRIPT: ${transcript.sourceFileName} ===\n` +
    `Transcript ID: ${transcript.id}\n` +
    `Speakers: ${speakers}\n` +
    `Duration: ${formatDuration(transcript.durationSeconds)}\n\n`
  );
}

/** Speaker names by id within one transcript; a segment of another id reads "Unknown". */
export function speakerNames(transcript: Transcript): (speakerId: string) => string {
  const names = new Map<string, string>();
  for (const speaker of transcript.speakers) {
    if (!names.has(speaker.id)) names.set(speaker.id, speaker.name);
  }
  return (speakerId) => names.get(speakerId) ?? "Unknown";
}

/** One request line: "[12.0s - 15.4s] Speaker A: text" and a line break. */
export function timedLine(startTime: number, endTime: number, name: string, text: string): string {
  return `[${oneDecimal(startTime)}s - ${oneDecimal(endTime)}s] ${name}: ${text}\n`;
}
