// The checks a rough-cut answer must pass before it is assembled; the first fault found is the
// message the editor sees.

export class NarrativeResponseError extends Error {
  override name = "NarrativeResponseError";
}

export interface AnswerClip {
  transcriptId: string;
  startTime: number;
  endTime: number;
  [member: string]: unknown;
}

export interface AnswerSection {
  title: string;
  clips: unknown[];
  [member: string]: unknown;
}

/** An answer that passed `validateNarrativeResponse`; its other members are still unchecked. */
export interface NarrativeAnswer {
  totalDurationSeconds: number;
  sections: AnswerSection[];
  [member: string]: unknown;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A time or total the answer gives: a finite number (JSON reads 1e999 as Infinity). */
export function isTime(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function invalid(message: string): never {
  throw new NarrativeResponseError(message);
}

/** Whether a clip of the answer would pass the clip checks below. */
export function isValidClip(clip: unknown): clip is AnswerClip {
  return (
    isRecord(clip) &&
    typeof clip.transcriptId === "string" &&
    isTime(clip.startTime) &&
    isTime(clip.endTime) &&
    clip.endTime > clip.startTime
  );
}

export function validateNarrativeResponse(value: unknown): asserts value is NarrativeAnswer {
  // An array passes this first test on purpose: it fails on its missing total instead.
  if (typeof value !== "object" || value === null) invalid("Response is not an object");
  const answer = value as Record<string, unknown>;
  const total = answer.totalDurationSeconds;
  if (!isTime(total) || total <= 0) invalid("Response missing valid totalDurationSeconds");
  const sections = answer.sections;
  if (!Array.isArray(sections) || sections.length === 0) invalid("Response missing sections array");
  sections.forEach((section: unknown, s) => {
    if (!isRecord(section)) invalid(`Section ${s} is not an object`);
    if (typeof section.title !== "string") invalid(`Section ${s} missing title`);
    const clips = section.clips;
    if (!Array.isArray(clips)) invalid(`Section ${s} missing clips array`);
    clips.forEach((clip: unknown, c) => {
      if (!isRecord(clip)) invalid(`Section ${s} clip ${c} is not an object`);
      if (typeof clip.transcriptId !== "string") {
        invalid(`Section ${s} clip ${c} missing transcriptId`);
      }
      if (!isTime(clip.startTime) || !isTime(clip.endTime)) {
        invalid(`Section ${s} clip ${c} missing valid start/end times`);
      }
      if (clip.endTime <= clip.startTime)
        invalid(`Section ${s} clip ${c} has endTime <= startTime`);
    });
  });
}
