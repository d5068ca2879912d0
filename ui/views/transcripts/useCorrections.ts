// The reader's corrections and their undo. Each correction reads the store as it runs, so the
// step it records holds exactly the records the store replaced.

import { useCallback, useRef, useState } from "react";
import type { Segment, Transcript } from "../../model/types";
import { appStore } from "../../store";
import { planUndo, recordStep, type CorrectionHistory } from "./model/correctionHistory";

export const UNDONE = "Correction undone.";
export const STALE_UNDO = "That correction can no longer be undone: the segment has changed since.";

function transcriptNow(transcriptId: string): Transcript | undefined {
  return appStore
    .getState()
    .currentProject()
    ?.transcripts.find((t) => t.id === transcriptId);
}

export function useCorrections(transcriptId: string) {
  const [history, setHistory] = useState<CorrectionHistory>([]);
  const latest = useRef(history);
  const [notice, setNotice] = useState("");
  const commit = useCallback((next: CorrectionHistory) => {
    latest.current = next;
    setHistory(next);
  }, []);

  /** Corrects one segment; answers the refusal's message, or null. */
  const correct = useCallback(
    (segmentId: string, text: string): string | null => {
      const before = transcriptNow(transcriptId)?.segments.find((s) => s.id === segmentId);
      if (!before) return null;
      const refusal = appStore.getState().correctSegmentText(transcriptId, segmentId, text);
      if (refusal !== null) return refusal;
      const after = transcriptNow(transcriptId)?.segments.find((s) => s.id === segmentId);
      if (after && after !== before) {
        commit(recordStep(latest.current, { transcriptId, before, after: after as Segment }));
        setNotice("");
      }
      return null;
    },
    [transcriptId, commit],
  );

  const undo = useCallback(() => {
    const plan = planUndo(latest.current, transcriptNow(transcriptId));
    if (plan.kind === "nothing") return;
    commit(plan.history);
    if (plan.kind === "stale") {
      setNotice(STALE_UNDO);
      return;
    }
    appStore.getState().restoreSegment(transcriptId, plan.restore);
    setNotice(UNDONE);
  }, [transcriptId, commit]);

  return { correct, undo, canUndo: history.length > 0, notice };
}
