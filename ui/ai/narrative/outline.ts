// The story analysis: one request that reads every transcript whole and returns the story
// outline the soundbite requests are steered by. It chooses no clips.

import type { NarrativeConfig, ProjectContext, StoryOutline, Transcript } from "../../model/types";
import { extractJson } from "../json";
import { outputLimits, type CallModel } from "../models";
import { leftOutSpeakers } from "../speakers";
import { speakerNames, timedLine, transcriptHeader } from "../transcriptText";
import type { PromptPair } from "./prompt";

export const storyOutlineSystemText = `You are an expert documentary film editor. Your job is to read complete interview transcripts and develop a story outline before any clip selection happens.

Read all transcripts fully and identify:
1. The central story — what is this documentary actually about at its core?
2. The emotional arc — where does it start emotionally, where does it end, what changes?
3. The key story beats — 4 to 7 specific moments or topics that must appear in the final cut, in the order they should appear
4. The ideal opening moment — describe specifically what moment should open the piece and why
5. The ideal closing moment — describe specifically what moment should close the piece and why. Look especially for short punchy final lines or exchanges that land as a button ending.
6. Any moments that are essential regardless of duration — including very short lines that function as punctuation

Do NOT select clip timestamps yet. Describe moments by their content, not their timecodes.

OUTPUT FORMAT:
Your response must be ONLY a single valid JSON object — no explanation, no reasoning, no markdown, no text before or after. Start your response with { and end with }:
{
  "centralStory": "One paragraph describing what this documentary is about",
  "emotionalArc": "One paragraph describing the emotional journey",
  "storyBeats": [
    {
      "order": 1,
      "title": "Beat title",
      "description": "What this beat covers and why it belongs here",
      "keyMoments": ["Description of a specific moment to look for in the transcript"],
      "emotionalPurpose": "What this beat does emotionally for the audience"
    }
  ],
  "idealOpening": "Description of the specific moment that should open the piece",
  "idealClosing": "Description of the specific moment that should close the piece",
  "essentialMoments": ["Description of any must-include moments regardless of duration"]
}`;

const CONTEXT_LINES: readonly [keyof ProjectContext, string][] = [
  ["description", "About"],
  ["tone", "Tone"],
  ["targetAudience", "Target audience"],
  ["requiredBeats", "Must include these story beats"],
  ["speakerProminence", "Speaker prominence notes"],
];

/** The outline request: whole segments, not sentences, and the context fields uncut. */
export function buildStoryOutlinePrompt(
  transcripts: readonly Transcript[],
  context: Partial<ProjectContext> | undefined,
): PromptPair {
  const { ids: leftOut } = leftOutSpeakers(transcripts);
  const parts: string[] = ["Here are the complete interview transcripts:\n\n"];
  for (const transcript of transcripts) {
    parts.push(transcriptHeader(transcript, leftOut));
    const nameOf = speakerNames(transcript);
    for (const segment of transcript.segments) {
      if (leftOut.has(segment.speakerId)) continue;
      parts.push(
        timedLine(segment.startTime, segment.endTime, nameOf(segment.speakerId), segment.text),
      );
    }
    parts.push("\n");
  }
  const lines: string[] = [];
  for (const [key, label] of CONTEXT_LINES) {
    const value = context?.[key];
    if (typeof value === "string" && value !== "") lines.push(`${label}: ${value}\n`);
  }
  if (lines.length > 0) parts.push("=== DOCUMENTARY CONTEXT ===\n", ...lines, "\n");
  parts.push("Please analyze these transcripts and develop a story outline.");
  return { system: storyOutlineSystemText, user: parts.join("") };
}

export interface StoryAnalysisRequest {
  transcripts: readonly Transcript[];
  context: Partial<ProjectContext> | undefined;
  /** Only the model is used. */
  config: Pick<NarrativeConfig, "modelChoice">;
  onProgress?: (status: string) => void;
}

/** The outline exactly as the model gave it; the caller stores it. */
export async function analyzeStory(
  request: StoryAnalysisRequest,
  deps: { callModel: CallModel },
): Promise<StoryOutline> {
  request.onProgress?.("Reading full transcripts and developing story outline...");
  const { system, user } = buildStoryOutlinePrompt(request.transcripts, request.context);
  const answer = await deps.callModel(
    request.config.modelChoice,
    system,
    user,
    outputLimits.storyOutline,
  );
  let outline: StoryOutline;
  try {
    outline = extractJson(answer) as StoryOutline;
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(`Failed to parse story outline response. ${message}`, { cause: error });
  }
  request.onProgress?.("Story outline complete.");
  return outline;
}
