// The plain-text rendering of a transcript, as downloaded from its card and exported. A segment
// is its heading line and one line of text, ended by an empty line, so names and texts are
// each put on one line: a line break in a text imported from elsewhere would otherwise end
// the segment or pass for another one's heading.

import { formatDuration } from "../model/helpers";
import { oneLine } from "../model/textLines";
import type { Transcript } from "../model/types";

const RULE = "─".repeat(60);

export function formatTranscriptText(transcript: Transcript): string {
  const names = new Map(transcript.speakers.map((s) => [s.id, oneLine(s.name)]));
  const lines = [
    `TRANSCRIPT: ${oneLine(transcript.sourceFileName)}`,
    `Duration: ${formatDuration(transcript.durationSeconds)}`,
    `Speakers: ${transcript.speakers.map((s) => `${oneLine(s.name)} (${oneLine(s.role)})`).join(", ")}`,
    `Import method: ${oneLine(transcript.importMethod)}`,
    "",
    RULE,
    "",
  ];
  for (const segment of transcript.segments) {
    const start = formatDuration(segment.startTime);
    const end = formatDuration(segment.endTime);
    lines.push(`[${start} - ${end}] ${names.get(segment.speakerId) ?? "Unknown"}:`);
    lines.push(oneLine(segment.text), "");
  }
  return lines.join("\n");
}

/** The name offered when a transcript's text is saved: its file's stem and " - Transcript.txt". */
export function transcriptTextFileName(sourceFileName: string): string {
  const dot = sourceFileName.lastIndexOf(".");
  const stem = dot < 0 ? sourceFileName : sourceFileName.slice(0, dot);
  return `${stem} - Transcript.txt`;
}
