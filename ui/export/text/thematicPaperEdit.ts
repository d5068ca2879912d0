// Every soundbite of the chosen source, starred or not, grouped under its theme.

import { formatDuration, formatTimecode } from "../../model/helpers";
import { oneLine } from "../../model/textLines";
import type { Theme, Transcript } from "../../model/types";
import { groupSoundbitesByTheme, type SoundbiteSource } from "../soundbites";
import { DOUBLE_RULE, generatedLine, RULE, type TextClock } from "./clock";

export function writeThematicPaperEdit(
  projectName: string,
  themes: readonly Theme[],
  transcripts: readonly Transcript[],
  frameRate: number,
  source: SoundbiteSource,
  clock?: TextClock,
): string {
  const lines = [
    RULE,
    `THEMATIC SEQUENCE: ${oneLine(projectName)}`,
    RULE,
    generatedLine(clock),
    "",
  ];
  let number = 0;
  for (const group of groupSoundbitesByTheme(transcripts, themes, source)) {
    lines.push(DOUBLE_RULE, `THEME: ${oneLine(group.name).toUpperCase()}`, DOUBLE_RULE, "");
    for (const { soundbite, transcript } of group.entries) {
      number += 1;
      const start = formatTimecode(soundbite.startTime, frameRate);
      const end = formatTimecode(soundbite.endTime, frameRate);
      const length = formatDuration(soundbite.endTime - soundbite.startTime);
      lines.push(
        `  ${number}. [${oneLine(soundbite.speakerName)}] — ${oneLine(transcript.sourceFileName)}`,
        `     TC: ${start} → ${end} (${length})`,
        `     "${oneLine(soundbite.text)}"`,
        "",
      );
    }
  }
  lines.push(RULE, `END — ${number} clips total`, RULE);
  return lines.join("\n");
}
