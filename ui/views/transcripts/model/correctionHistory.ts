// The reader's undo history of corrections: one step per correction, newest last. A step holds
// the segment record before and after; records are replaced, never changed, so a step can be
// taken back exactly when the transcript still holds the record it made.

import type { Segment, Transcript } from "../../../model/types";

export interface CorrectionStep {
  transcriptId: string;
  before: Segment;
  after: Segment;
}

export type CorrectionHistory = readonly CorrectionStep[];

export function recordStep(history: CorrectionHistory, step: CorrectionStep): CorrectionHistory {
  return step.before === step.after ? history : [...history, step];
}

export type UndoPlan =
  | { kind: "nothing" }
  /** The newest step can be taken back: put `restore` in place of the segment. */
  | { kind: "restore"; restore: Segment; history: CorrectionHistory }
  /** The segment changed since the newest step (another edit replaced it): the step is dropped. */
  | { kind: "stale"; history: CorrectionHistory };

/** What Undo does with `history` against the transcript as it is now. */
export function planUndo(history: CorrectionHistory, transcript: Transcript | undefined): UndoPlan {
  const step = history[history.length - 1];
  if (!step) return { kind: "nothing" };
  const rest = history.slice(0, -1);
  const now =
    transcript?.id === step.transcriptId
      ? transcript.segments.find((s) => s.id === step.after.id)
      : undefined;
  return now === step.after
    ? { kind: "restore", restore: step.before, history: rest }
    : { kind: "stale", history: rest };
}
