// The system text and user text of the rough-cut request.

import { formatDuration } from "../../model/helpers";
import type { NarrativeConfig, ProjectContext, Transcript } from "../../model/types";
import { splitIntoSentences } from "../sentences";
import { leftOutSpeakers } from "../speakers";
import { findStoryArc } from "../storyArcs";
import { speakerNames, timedLine, transcriptHeader } from "../transcriptText";
import { narrativeSystemTemplate } from "./systemTemplate";

export interface PromptPair {
  system: string;
  user: string;
}

/** The target length in seconds; 0 (also for a value that is not a positive number) is Auto. */
export function targetSeconds(config: NarrativeConfig): number {
  const target = config.targetLengthSeconds;
  return Number.isFinite(target) && target > 0 ? target : 0;
}

/** The shortest and longest total the request asks for, in whole seconds. */
export function targetBounds(target: number): { low: number; high: number } {
  // Integer ratios keep 300 × 1.15 at exactly 345 instead of 344.99999999999994.
  return { low: Math.floor((target * 85) / 100), high: Math.ceil((target * 115) / 100) };
}

/** "Auto", or the duration label of the target. */
export function targetLabel(target: number): string {
  return target === 0 ? "Auto" : formatDuration(target);
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

function lengthRule(target: number): string {
  if (target === 0) {
    return "- Determine the ideal length based on the available material. Use as much or as little as the story requires — do not pad or truncate unnecessarily.";
  }
  const { low, high } = targetBounds(target);
  return `- HARD CONSTRAINT: The total duration of all selected clips MUST be between ${low} and ${high} seconds (target: ${targetLabel(target)}, i.e. ${Math.round(target)}s). This is non-negotiable. Before finalizing, add up every clip's (endTime - startTime). If the sum is outside this range, remove or add clips until it fits. Your "totalDurationSeconds" must reflect the actual sum of all clip durations.`;
}

function exclusionRule(names: readonly string[]): string {
  if (names.length === 0) return "";
  return `\n- Never include dialogue from these interviewer/excluded speakers: ${names.join(", ")}. They must NOT appear in the narrative.`;
}

function contextLine(label: string, value: unknown): string {
  const text = textOf(value);
  return text === "" ? "" : `- ${label}: ${text}`;
}

function structureBlock(storyArcId: string | undefined): string {
  if (typeof storyArcId !== "string" || storyArcId === "") return "";
  return `\nSTORY STRUCTURE:\n${findStoryArc(storyArcId)?.promptInstructions ?? ""}`;
}

const NARRATION_LINE =
  "- Include suggested narration text between sections to bridge gaps in the story.";
const NO_NARRATION_LINE = "- Do NOT include narration suggestions.";

// The first line continues the indentation the template already has before the marker.
const NARRATION_MEMBER = `"narration": {
        "text": "Suggested narration text to bridge to the next section",
        "estimatedDurationSeconds": 8
      },`;

function fillSlots(template: string, slots: Record<string, string>): string {
  // A function replacer: context texts may contain "$&" and the like, which must stay literal.
  return template.replace(/\[\[SLOT ([A-F][1-5]?)\]\]/g, (marker, name: string) =>
    Object.hasOwn(slots, name) ? (slots[name] as string) : marker,
  );
}

export function buildNarrativeSystemText(
  transcripts: readonly Transcript[],
  context: ProjectContext,
  config: NarrativeConfig,
): string {
  const narration = config.enableNarration === true;
  return fillSlots(narrativeSystemTemplate, {
    A: lengthRule(targetSeconds(config)),
    B: exclusionRule(leftOutSpeakers(transcripts).names),
    C1: contextLine("About", context.description),
    C2: contextLine("Tone", context.tone),
    C3: contextLine("Target audience", context.targetAudience),
    C4: contextLine("Must include these story beats", context.requiredBeats),
    C5: contextLine("Speaker prominence notes", context.speakerProminence),
    D: narration ? NARRATION_LINE : NO_NARRATION_LINE,
    E: structureBlock(config.storyArcId),
    F: narration ? NARRATION_MEMBER : "",
  });
}

export function buildNarrativeUserText(
  transcripts: readonly Transcript[],
  config: NarrativeConfig,
  feedback?: string,
): string {
  const { ids: leftOut } = leftOutSpeakers(transcripts);
  const parts: string[] = ["Here are the interview transcripts:\n\n"];
  for (const transcript of transcripts) {
    parts.push(transcriptHeader(transcript, leftOut));
    const nameOf = speakerNames(transcript);
    for (const segment of transcript.segments) {
      if (leftOut.has(segment.speakerId)) continue;
      const name = nameOf(segment.speakerId);
      for (const sentence of splitIntoSentences(segment)) {
        parts.push(timedLine(sentence.startTime, sentence.endTime, name, sentence.text));
      }
    }
    parts.push("\n");
  }
  const target = targetSeconds(config);
  if (feedback !== undefined && feedback !== "") {
    parts.push(
      `\n=== EDITOR FEEDBACK ===\nPlease revise the narrative based on this feedback:\n${feedback}\n`,
    );
  } else if (target === 0) {
    parts.push(
      "\nPlease analyze these transcripts and create a documentary rough cut narrative at whatever length best serves the story.",
    );
  } else {
    parts.push(
      `\nPlease analyze these transcripts and create a ${targetLabel(target)} documentary rough cut narrative.`,
    );
  }
  return parts.join("");
}

/**
 * The rough-cut request. `context` is the project context already cut to its limits; `feedback`
 * is the editor's revision text or a duration retry's error text.
 */
export function buildNarrativePrompt(
  transcripts: readonly Transcript[],
  context: ProjectContext,
  config: NarrativeConfig,
  feedback?: string,
): PromptPair {
  return {
    system: buildNarrativeSystemText(transcripts, context, config),
    user: buildNarrativeUserText(transcripts, config, feedback),
  };
}
