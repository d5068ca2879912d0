// A short account of a project: its material, the rough cut in use and its themes.

import { modelLabel } from "../../ai/models";
import { formatDuration } from "../../model/helpers";
import { oneLine } from "../../model/textLines";
import type { Narrative, Project, Theme } from "../../model/types";
import { localDateTime, SHORT_RULE, type TextClock } from "./clock";

function generatedAt(createdAt: string, clock?: TextClock): string {
  const moment = new Date(createdAt);
  // A hand-edited file may hold any text here: show it rather than "Invalid Date".
  return Number.isNaN(moment.getTime()) ? oneLine(createdAt) : localDateTime(moment, clock);
}

export function writeProjectSummary(
  project: Project,
  narrative: Narrative | undefined,
  themes: readonly Theme[],
  starredCount: number,
  clock?: TextClock,
): string {
  const interviewSeconds = project.transcripts.reduce((sum, t) => sum + t.durationSeconds, 0);
  const clipCount = narrative
    ? narrative.sections.reduce((sum, section) => sum + section.clips.length, 0)
    : 0;
  const lines = [
    `PROJECT SUMMARY: ${oneLine(project.name)}`,
    SHORT_RULE,
    "",
    `Generated: ${narrative ? generatedAt(narrative.createdAt, clock) : "N/A"}`,
    `Model: ${narrative?.modelChoice ? oneLine(modelLabel(narrative.modelChoice)) : "Unknown"}`,
    "",
    `Total Interview Duration: ${formatDuration(interviewSeconds)}`,
    `Assembled Length: ${narrative ? formatDuration(narrative.totalDurationSeconds) : "N/A"}`,
    `Clips: ${clipCount}`,
    `Starred: ${starredCount}`,
  ];
  const names =
    narrative && narrative.themes?.length > 0
      ? narrative.themes.map((theme) => theme.name)
      : themes.map((theme) => theme.name);
  if (names.length > 0) lines.push("", "Themes:", ...names.map((name) => `  - ${oneLine(name)}`));
  return lines.join("\n");
}
