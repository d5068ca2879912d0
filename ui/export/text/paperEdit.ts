// The rough cut as a readable outline for the cutting room: timecodes, rationale, speaker
// balance and the running cut position of every clip. Every name and text sits on a line of
// its own kind (a heading, a numbered clip, an indented quote), so each is put on one line;
// only the editorial summary, a block of its own between empty lines, keeps its paragraphs.

import { formatDuration } from "../../model/helpers";
import { oneLine, textBlock } from "../../model/textLines";
import type { Narrative, Project } from "../../model/types";
import { DOUBLE_RULE, generatedLine, RULE, type TextClock } from "./clock";
import { documentTimeLabels } from "./documentTimes";

function speakerBalance(narrative: Narrative): string[] {
  const seconds = new Map<string, number>();
  for (const section of narrative.sections) {
    for (const clip of section.clips) {
      seconds.set(clip.speakerName, (seconds.get(clip.speakerName) ?? 0) + clip.durationSeconds);
    }
  }
  const total = narrative.totalDurationSeconds;
  return [...seconds].map(([name, sum]) => {
    // An empty cut has no shares; "NaN%" would help nobody.
    const share = total > 0 ? ((sum / total) * 100).toFixed(1) : "0.0";
    return `  ${oneLine(name)}: ${formatDuration(sum)} (${share}%)`;
  });
}

export function writePaperEdit(project: Project, narrative: Narrative, clock?: TextClock): string {
  const target = project.lastNarrativeConfig?.targetLengthSeconds;
  const { description, tone, targetAudience } = project.context;
  const lines = [
    RULE,
    `PAPER EDIT: ${oneLine(project.name)}`,
    RULE,
    "",
    generatedLine(clock),
    `Target Length: ${target ? formatDuration(target) : "Auto"}`,
    `Assembled Length: ${formatDuration(narrative.totalDurationSeconds)}`,
    `Frame Rate: ${project.settings.frameRate} fps`,
    "",
  ];
  if (description) lines.push(`ABOUT: ${oneLine(description)}`);
  if (tone) lines.push(`TONE: ${oneLine(tone)}`);
  if (targetAudience) lines.push(`AUDIENCE: ${oneLine(targetAudience)}`);
  lines.push("", RULE, "EDITORIAL APPROACH", RULE, "", textBlock(narrative.editorialSummary), "");
  lines.push(RULE, "SPEAKER BALANCE", RULE, "", ...speakerBalance(narrative), "");
  if (narrative.themes?.length > 0) {
    lines.push(
      RULE,
      "THEMES",
      RULE,
      "",
      ...narrative.themes.map((t) => `  • ${oneLine(t.name)}`),
      "",
    );
  }
  lines.push(RULE, "NARRATIVE OUTLINE", RULE);

  const byId = new Map(project.transcripts.map((transcript) => [transcript.id, transcript]));
  let number = 0;
  let cut = 0;
  narrative.sections.forEach((section, index) => {
    lines.push(
      "",
      DOUBLE_RULE,
      `SECTION ${index + 1}: ${oneLine(section.title).toUpperCase()}`,
      `Duration: ${formatDuration(section.durationSeconds)}`,
      DOUBLE_RULE,
      "",
      `  ${oneLine(section.description)}`,
      "",
      "  EDITORIAL RATIONALE:",
      `  ${oneLine(section.editorialRationale)}`,
      "",
    );
    for (const clip of section.clips) {
      number += 1;
      const star = clip.highlighted ? " ★" : "";
      const label = documentTimeLabels(byId.get(clip.transcriptId), project.settings);
      const start = label(clip.startTime);
      const end = label(clip.endTime);
      lines.push(
        `  ${number}. [${oneLine(clip.speakerName)}] ${oneLine(clip.sourceFileName)}${star}`,
        `     TC: ${start} → ${end} (${formatDuration(clip.durationSeconds)}) | Cut position: ${formatDuration(cut)}`,
        `     "${oneLine(clip.quoteText)}"`,
      );
      if (clip.rationale) lines.push(`     → ${oneLine(clip.rationale)}`);
      lines.push("");
      cut += clip.durationSeconds;
    }
    if (section.narration) {
      // The narration is kept as the model wrote it, estimate or not; without a number the
      // heading says nothing of its length.
      const estimate = section.narration.estimatedDurationSeconds;
      const length = Number.isFinite(estimate) ? ` (~${formatDuration(estimate)})` : "";
      lines.push(`  🎙 SUGGESTED NARRATION${length}:`, `  "${oneLine(section.narration.text)}"`, "");
    }
  });
  lines.push(RULE, `END OF PAPER EDIT — ${number} clips total`, RULE);
  return lines.join("\n");
}
