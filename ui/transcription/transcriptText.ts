// The plain-text rendering of a transcript, as downloaded from its card and exported.

import { formatDuration } from "../model/helpers";
import type { Transcript } from "../model/types";

const RULE = "─".repeat(60);

export function formatTranscriptText(transcript: Transcript): string {
  const names = new Map(transcript.speakers.map((s) => [s.id, s.name]));
  const lines = [
    `TRANSCRIPT: ${transcript.sourceFileName}`,
    `Duration: ${formatDuration(transcript.durationSeconds)}`,
    `Speakers: ${transcript.speakers.map((s) => `${s.name} (${s.role})`).join(", ")}`,
    `Import method: ${transcript.importMethod}`,
    "",
    RULE,
    "",
  ];
  for (const segment of transcript.segments) {
    const start = formatDuration(segment.startTime);
    const end = formatDuration(segment.endTime);
    lines.push(`[${start} - ${end}] ${names.get(segment.speakerId) ?? "Unknown"}:`);
    lines.push(segment.text, "");
  }
  return lines.join("\n");
}

/** The name offered when a transcript's text is saved: its file's stem and " - Transcript.txt". */
export function transcriptTextFileName(sourceFileName: string): string {
  const dot = sourceFileName.lastIndexOf(".");
  const stem = dot < 0 ? sourceFileName : sourceFileName.slice(0, dot);
  return `${stem} - Transcript.txt`;
}
