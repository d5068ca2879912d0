// The theme request: every segment of every transcript, interviewers included, under its file.

import type { Transcript } from "../../model/types";
import { oneDecimal } from "../text";
import { speakerNames } from "../transcriptText";

export const themeRequestTemplate = `You are a documentary editor analyzing interview transcripts to identify thematic categories.

Review all the transcript segments below and group them into 3-8 thematic categories. If a segment doesn't fit any strong theme, assign it to an "Other" category.

IMPORTANT: Merge consecutive segments belonging to the same theme into a single time range. For example, if segments at 10.0-15.0, 15.0-20.0, and 20.0-30.0 all belong to the same theme in the same file, return ONE entry: { "sourceFileName": "file.mp4", "startTime": 10.0, "endTime": 30.0 }. This keeps the output compact.

For each theme, provide:
- A concise, descriptive name (2-5 words)
- The list of merged time ranges, identified by source file name

TRANSCRIPTS:
[[SLOT A]]

Respond in this exact JSON format:
{
  "themes": [
    {
      "name": "Theme Name",
      "segments": [
        { "sourceFileName": "filename.mp4", "startTime": 0.0, "endTime": 45.5 }
      ]
    }
  ]
}

Return ONLY valid JSON, no other text.`;

export function themeTranscriptBlock(transcript: Transcript): string {
  const nameOf = speakerNames(transcript);
  const file = transcript.sourceFileName;
  const lines = [`--- ${file} ---`];
  for (const segment of transcript.segments) {
    lines.push(
      `[${nameOf(segment.speakerId)}] (${file} ${oneDecimal(segment.startTime)}-${oneDecimal(segment.endTime)}s): ${segment.text}`,
    );
  }
  return lines.join("\n");
}

export function themeTranscriptsBlock(transcripts: readonly Transcript[]): string {
  return transcripts.map(themeTranscriptBlock).join("\n\n");
}

/** The user text; the system text of this request is empty. */
export function buildThemeRequestText(transcripts: readonly Transcript[]): string {
  const block = themeTranscriptsBlock(transcripts);
  // Split and join, so "$&" in a transcript is written as it is.
  return themeRequestTemplate.split("[[SLOT A]]").join(block);
}
