// The starred soundbites of every interview as a list for the cutting room.

import { formatDuration } from "../../model/helpers";
import { oneLine } from "../../model/textLines";
import type { Project } from "../../model/types";
import { starredSoundbites } from "../soundbites";
import { runSteps, type Steps } from "../steps";
import { DOUBLE_RULE, generatedLine, RULE, type TextClock } from "./clock";
import { sourceTimeLabels } from "./documentTimes";

export function writeSelectsLog(
  project: Project,
  includeAiPicks: boolean,
  clock?: TextClock,
): string {
  return runSteps(selectsLogSteps(project, includeAiPicks, clock));
}

/** The same text, a step per interview. */
export function* selectsLogSteps(
  project: Project,
  includeAiPicks: boolean,
  clock?: TextClock,
): Steps<string> {
  const perTranscript = [];
  for (const transcript of project.transcripts) {
    const clips = starredSoundbites(transcript, includeAiPicks);
    if (clips.length > 0) perTranscript.push({ transcript, clips });
    yield;
  }
  const total = perTranscript.reduce((sum, { clips }) => sum + clips.length, 0);
  const lines = [
    RULE,
    `SELECTS LOG: ${oneLine(project.name)}`,
    RULE,
    generatedLine(clock),
    `Total starred: ${total}`,
    "",
  ];
  for (const { transcript, clips } of perTranscript) {
    lines.push(
      DOUBLE_RULE,
      `${oneLine(transcript.sourceFileName)} (${clips.length} starred)`,
      DOUBLE_RULE,
      "",
    );
    const sourceLabel = sourceTimeLabels(transcript, project.settings);
    clips.forEach((clip, index) => {
      const length = formatDuration(clip.endTime - clip.startTime);
      lines.push(
        `  ${index + 1}. [${oneLine(clip.speakerName)}]`,
        `     ${formatDuration(clip.startTime)} → ${formatDuration(clip.endTime)} (${length})`,
      );
      if (sourceLabel) {
        lines.push(`     TC: ${sourceLabel(clip.startTime)} → ${sourceLabel(clip.endTime)}`);
      }
      lines.push(`     "${oneLine(clip.text)}"`, "");
    });
    yield;
  }
  lines.push(RULE, `END — ${total} starred clips total`, RULE);
  return lines.join("\n");
}
