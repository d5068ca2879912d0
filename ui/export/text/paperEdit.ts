// The rough cut as a readable outline for the cutting room: timecodes, rationale, speaker
// balance and the running cut position of every clip.

import { formatDuration } from "../../model/helpers";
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
    return `  ${name}: ${formatDuration(sum)} (${share}%)`;
  });
}

export function writePaperEdit(project: Project, narrative: Narrative, clock?: TextClock): string {
  const target = project.lastNarrativeConfig?.targetLengthSeconds;
  const { description, tone, targetAudience } = project.context;
  const lines = [
    RULE,
    `PAPER EDIT: ${project.name}`,
    RULE,
    "",
    generatedLine(clock),
    `Target Length: ${target ? formatDuration(target) : "Auto"}`,
    `Assembled Length: ${formatDuration(narrative.totalDurationSeconds)}`,
    `Frame Rate: ${project.settings.frameRate} fps`,
    "",
  ];
  if (description) lines.push(`ABOUT: ${description}`);
  if (tone) lines.push(`TONE: ${tone}`);
  if (targetAudience) lines.push(`AUDIENCE: ${targetAudience}`);
  lines.push("", RULE, "EDITORIAL APPROACH", RULE, "", narrative.editorialSummary, "");
  lines.push(RULE, "SPEAKER BALANCE", RULE, "", ...speakerBalance(narrative), "");
  if (narrative.themes?.length > 0) {
    lines.push(RULE, "THEMES", RULE, "", ...narrative.themes.map((t) => `  • ${t.name}`), "");
  }
  lines.push(RULE, "NARRATIVE OUTLINE", RULE);

  const byId = new Map(project.transcripts.map((transcript) => [transcript.id, transcript]));
  let number = 0;
  let cut = 0;
  narrative.sections.forEach((section, index) => {
    lines.push(
      "",
      DOUBLE_RULE,
      `SECTION ${index + 1}: ${section.title.toUpperCase()}`,
      `Duration: ${formatDuration(section.durationSeconds)}`,
      DOUBLE_RULE,
      "",
      `  ${section.description}`,
      "",
      "  EDITORIAL RATIONALE:",
      `  ${section.editorialRationale}`,
      "",
    );
    for (const clip of section.clips) {
      number += 1;
      const star = clip.highlighted ? " ★" : "";
      const label = documentTimeLabels(byId.get(clip.transcriptId), project.settings);
      const start = label(clip.startTime);
      const end = label(clip.endTime);
      lines.push(
        `  ${number}. [${clip.speakerName}] ${clip.sourceFileName}${star}`,
        `     TC: ${start} → ${end} (${formatDuration(clip.durationSeconds)}) | Cut position: ${formatDuration(cut)}`,
        `     "${clip.quoteText}"`,
      );
      if (clip.rationale) lines.push(`     → ${clip.rationale}`);
      lines.push("");
      cut += clip.durationSeconds;
    }
    if (section.narration) {
      lines.push(
        `  🎙 SUGGESTED NARRATION (~${formatDuration(section.narration.estimatedDurationSeconds)}):`,
        `  "${section.narration.text}"`,
        "",
      );
    }
  });
  lines.push(RULE, `END OF PAPER EDIT — ${number} clips total`, RULE);
  return lines.join("\n");
}
