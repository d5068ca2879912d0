// Every soundbite of the chosen source, starred or not, grouped under its theme.

import { formatDuration } from "../../model/helpers";
import { oneLine } from "../../model/textLines";
import type { Theme, Transcript } from "../../model/types";
import { groupSoundbitesByTheme, type SoundbiteSource } from "../soundbites";
import { runSteps, type Steps } from "../steps";
import { DOUBLE_RULE, generatedLine, RULE, type TextClock } from "./clock";
import { documentTimeLabels } from "./documentTimes";

/** The text at once; its arguments are those of the steps below. */
export function writeThematicPaperEdit(...args: Parameters<typeof thematicPaperEditSteps>): string {
  return runSteps(thematicPaperEditSteps(...args));
}

/** The same text, a step per clip. */
export function* thematicPaperEditSteps(
  projectName: string,
  themes: readonly Theme[],
  transcripts: readonly Transcript[],
  frameRate: number,
  source: SoundbiteSource,
  clock?: TextClock,
  sourceTimecodeInDocuments = true,
): Steps<string> {
  const settings = { frameRate, sourceTimecodeInDocuments };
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
      const label = documentTimeLabels(transcript, settings);
      const start = label(soundbite.startTime);
      const end = label(soundbite.endTime);
      const length = formatDuration(soundbite.endTime - soundbite.startTime);
      lines.push(
        `  ${number}. [${oneLine(soundbite.speakerName)}] — ${oneLine(transcript.sourceFileName)}`,
        `     TC: ${start} → ${end} (${length})`,
        `     "${oneLine(soundbite.text)}"`,
        "",
      );
      yield;
    }
  }
  lines.push(RULE, `END — ${number} clips total`, RULE);
  return lines.join("\n");
}
