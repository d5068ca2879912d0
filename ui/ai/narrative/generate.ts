// Runs the rough-cut request: one attempt for Auto length, up to three when a target length is
// set and the cut misses it; every answer is read, validated, assembled and de-duplicated.

import type { Narrative, NarrativeConfig, ProjectContext, Transcript } from "../../model/types";
import { extractJson } from "../json";
import { outputLimits, type CallModel } from "../models";
import { firstCharacters, wholeSeconds } from "../text";
import { assembleNarrative, type AssemblyClock } from "./assemble";
import { removeDuplicateClips } from "./duplicates";
import { buildNarrativePrompt, targetBounds, targetSeconds } from "./prompt";
import { validateNarrativeResponse } from "./validate";

export const CONTEXT_LIMITS = {
  description: 2000,
  tone: 500,
  targetAudience: 500,
  requiredBeats: 2000,
  speakerProminence: 2000,
} as const satisfies Record<keyof ProjectContext, number>;

export const FEEDBACK_LIMIT = 5000;

const ATTEMPTS_WITH_TARGET = 3;

export interface NarrativeRequest {
  transcripts: readonly Transcript[];
  context: ProjectContext;
  config: NarrativeConfig;
  /** The editor's revision text. */
  feedback?: string;
  /** The version being revised. */
  previous?: Narrative;
  onProgress?: (status: string) => void;
}

export interface NarrativeDeps {
  callModel: CallModel;
  clock?: AssemblyClock;
}

/** The context fields cut to their limits, keeping the beginning; a missing field is empty. */
export function cutContext(context: Partial<ProjectContext> | undefined): ProjectContext {
  const cut = (key: keyof ProjectContext) => {
    const value = context?.[key];
    return typeof value === "string" ? firstCharacters(value, CONTEXT_LIMITS[key]) : "";
  };
  return {
    description: cut("description"),
    tone: cut("tone"),
    targetAudience: cut("targetAudience"),
    requiredBeats: cut("requiredBeats"),
    speakerProminence: cut("speakerProminence"),
  };
}

/** The accepted totals, compared at millisecond precision against the exact bounds. */
function withinTarget(total: number, target: number): boolean {
  const ms = Math.round(total * 1000);
  return ms >= target * 850 && ms <= target * 1150;
}

export function durationErrorText(total: number, target: number): string {
  const { low, high } = targetBounds(target);
  const tooLong = Math.round(total * 1000) > target * 1150;
  const verdict = tooLong ? "too long" : "too short";
  const advice = tooLong
    ? "Remove clips or use shorter segments to fit within the target."
    : "Add more clips to fill the target duration.";
  const diff = Math.abs(wholeSeconds(total - target));
  return `DURATION ERROR: You generated ${wholeSeconds(total)} seconds of clips but the target is ${target} seconds (acceptable: ${low}-${high}s). Your narrative is ${verdict} by ${diff} seconds. ${advice}`;
}

export function revisionBrief(previous: Narrative, feedback: string): string {
  const titles = previous.sections.map((section) => section.title).join(", ");
  return `=== REVISION BRIEF ===
The previous narrative had these sections: ${titles}.
Editor feedback: ${feedback}
Focus your changes on the feedback above. Preserve the structure and sections not mentioned in the feedback. Do not discard material that is not being criticized.`;
}

/** The answer's JSON; a failed extraction gets one more chance on its outermost braces. */
function parseAnswer(answer: string): unknown {
  try {
    return extractJson(answer);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    const first = answer.indexOf("{");
    const last = answer.lastIndexOf("}");
    if (first >= 0 && last > first) {
      try {
        return JSON.parse(answer.slice(first, last + 1));
      } catch {
        // Falls through to the extraction's own message.
      }
    }
    throw new Error(`Failed to parse narrative response. ${message}`, { cause: error });
  }
}

export async function generateNarrative(
  request: NarrativeRequest,
  deps: NarrativeDeps,
): Promise<Narrative> {
  const { transcripts, config, previous, onProgress } = request;
  const context = cutContext(request.context);
  const feedback =
    request.feedback !== undefined && request.feedback !== ""
      ? firstCharacters(request.feedback, FEEDBACK_LIMIT)
      : undefined;
  const target = targetSeconds(config);
  const attempts = target === 0 ? 1 : ATTEMPTS_WITH_TARGET;

  let durationError: string | undefined;
  for (let attempt = 0; ; attempt++) {
    let promptFeedback = feedback;
    if (durationError !== undefined) {
      promptFeedback =
        feedback === undefined
          ? durationError
          : `${durationError}\n\nOriginal editor feedback: ${feedback}`;
    }
    const prompt = buildNarrativePrompt(transcripts, context, config, promptFeedback);
    let user = prompt.user;
    if (previous && feedback !== undefined && durationError === undefined) {
      user += `\n${revisionBrief(previous, feedback)}`;
    }
    if (attempt > 0) {
      onProgress?.(`Duration was off — retrying (${attempt}/${attempts - 1})...`);
    }

    const answer = await deps.callModel(
      config.modelChoice,
      prompt.system,
      user,
      outputLimits.narrative,
    );
    const parsed = parseAnswer(answer);
    validateNarrativeResponse(parsed);
    const assembled = assembleNarrative(parsed, feedback, deps.clock);
    const narrative: Narrative = {
      ...removeDuplicateClips(assembled),
      modelChoice: config.modelChoice,
    };

    const total = narrative.totalDurationSeconds;
    if (target === 0 || withinTarget(total, target) || attempt === attempts - 1) return narrative;
    durationError = durationErrorText(total, target);
  }
}
