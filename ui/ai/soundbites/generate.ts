// One soundbite request: the transcript goes out, the answered soundbites come back as records
// of that transcript, within the kept length window when a range was asked for.

import { newId } from "../../model/helpers";
import type {
  DurationRange,
  ModelChoice,
  Soundbite,
  SoundbiteVersion,
  Transcript,
} from "../../model/types";
import { extractJson } from "../json";
import { modelLabel, outputLimits, type CallModel } from "../models";
import { compareTimes } from "../text";
import { buildSoundbitePrompt, lengthLimits, type SoundbiteOptions } from "./prompt";

export interface SoundbiteRequest {
  transcript: Transcript;
  modelChoice: ModelChoice;
  options: SoundbiteOptions;
  onProgress?: (status: string) => void;
}

export function parseFailureMessage(sourceFileName: string, reason: string): string {
  return `Failed to parse soundbite response for ${sourceFileName}. ${reason}`;
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

function withinWindow(length: number, range: DurationRange | null): boolean {
  if (!range) return true;
  const { keptMin, keptMax } = lengthLimits(range);
  // Compared at millisecond precision: 10.1 − 7.1 is 2.9999999999999996, not under 3.
  return compareTimes(length, keptMin) >= 0 && compareTimes(length, keptMax) <= 0;
}

/**
 * The answered soundbites as records of `transcript`. An item that is not an object or lacks
 * numeric times is dropped: it could be neither shown on a time line nor exported.
 */
export function soundbitesFromAnswer(
  answer: unknown,
  transcript: Transcript,
  range: DurationRange | null,
): Soundbite[] {
  const list =
    typeof answer === "object" && answer !== null
      ? (answer as Record<string, unknown>)["soundbites"]
      : undefined;
  if (!Array.isArray(list)) {
    throw new Error(
      parseFailureMessage(transcript.sourceFileName, 'The answer has no "soundbites" list.'),
    );
  }
  const soundbites: Soundbite[] = [];
  for (const item of list as unknown[]) {
    if (typeof item !== "object" || item === null) continue;
    const answered = item as Record<string, unknown>;
    const { startTime, endTime } = answered;
    if (typeof startTime !== "number" || !Number.isFinite(startTime)) continue;
    if (typeof endTime !== "number" || !Number.isFinite(endTime)) continue;
    const length = endTime - startTime;
    if (!withinWindow(length, range)) continue;
    const selected = answered["selected"] === true;
    const rationale = answered["rationale"];
    soundbites.push({
      id: newId(),
      transcriptId: transcript.id,
      sourceFileName: transcript.sourceFileName,
      speakerName: textOf(answered["speakerName"]),
      speakerId: textOf(answered["speakerId"]),
      text: textOf(answered["text"]),
      startTime,
      endTime,
      durationSeconds: length,
      aiSelected: selected,
      userSelected: false,
      ...(selected && typeof rationale === "string" ? { rationale } : {}),
    });
  }
  return soundbites;
}

export async function generateSoundbites(
  request: SoundbiteRequest,
  deps: { callModel: CallModel },
): Promise<Soundbite[]> {
  const { transcript, options } = request;
  request.onProgress?.(`Analyzing ${transcript.sourceFileName}...`);
  const { system, user } = buildSoundbitePrompt(transcript, options);
  const answer = await deps.callModel(request.modelChoice, system, user, outputLimits.soundbites);
  let parsed: object;
  try {
    parsed = extractJson(answer);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(parseFailureMessage(transcript.sourceFileName, message), { cause: error });
  }
  return soundbitesFromAnswer(parsed, transcript, options.durationRange);
}

/** A model's selection for one transcript; adding it makes it the transcript's active version. */
export function makeModelVersion(
  modelChoice: ModelChoice,
  soundbites: Soundbite[],
  durationRange: DurationRange | null,
  createdAt: string,
): SoundbiteVersion {
  return {
    id: newId(),
    label: `AI (${modelLabel(modelChoice)})`,
    soundbites,
    createdAt,
    isSegmentBased: false,
    durationRange,
    modelChoice,
  };
}
