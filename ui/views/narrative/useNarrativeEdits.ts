// The changes the narrative view makes to the version it shows, each recorded in the undo
// history first. Every edit reads the store at the moment it runs, so a snapshot is filed under
// the version that is current then, and Undo only ever takes one filed under the current one.

import { useCallback, useRef, useState } from "react";
import { applyClipTiming, fixAllClips, type QuoteTiming } from "../../ai/quotes";
import { newId } from "../../model/helpers";
import type { Clip, Narrative, Transcript } from "../../model/types";
import { appStore } from "../../store";
import { appendClip } from "./model/appendClip";
import {
  insertReserveClip,
  insertReserveSection,
  type InsertMode,
  type Insertion,
  type SectionInsertion,
} from "./model/reserve";
import {
  canUndo,
  emptyHistory,
  popSnapshot,
  pushSnapshot,
  versionKey,
  type UndoHistory,
} from "./model/undoHistory";

interface Shown {
  key: string;
  narrative: Narrative;
}

function shownNow(): Shown | null {
  const project = appStore.getState().currentProject();
  if (!project) return null;
  const index = project.currentNarrativeIndex;
  const narrative = project.narratives[index];
  return narrative ? { key: versionKey(project.id, index, narrative), narrative } : null;
}

export function useNarrativeEdits() {
  const [history, setHistory] = useState<UndoHistory>(emptyHistory);
  const latest = useRef(history);
  const commit = useCallback((next: UndoHistory) => {
    latest.current = next;
    setHistory(next);
  }, []);
  const record = useCallback(
    (shown: Shown) => commit(pushSnapshot(latest.current, shown.key, shown.narrative)),
    [commit],
  );

  const reorderSections = useCallback(
    (from: number, to: number) => {
      const shown = shownNow();
      if (!shown || from === to) return;
      record(shown);
      appStore.getState().reorderSections(from, to);
    },
    [record],
  );

  const reorderClips = useCallback(
    (sectionId: string, from: number, to: number) => {
      const shown = shownNow();
      if (!shown || from === to) return;
      record(shown);
      appStore.getState().reorderClipsInSection(sectionId, from, to);
    },
    [record],
  );

  const insert = useCallback(
    <T extends Insertion>(make: (narrative: Narrative) => T | null): T | null => {
      const shown = shownNow();
      const result = shown && make(shown.narrative);
      if (!shown || !result) return null;
      record(shown);
      appStore.getState().updateNarrative(result.narrative);
      return result;
    },
    [record],
  );

  const addReserveSection = useCallback(
    (index: number, mode: InsertMode): SectionInsertion | null =>
      insert((narrative) => insertReserveSection(narrative, index, mode, newId)),
    [insert],
  );

  const addReserveClip = useCallback(
    (index: number, mode: InsertMode): Insertion | null =>
      insert((narrative) => insertReserveClip(narrative, index, mode, newId)),
    [insert],
  );

  /** Records and applies `change` when it gives a new narrative; answers whether it did. */
  const change = useCallback(
    (make: (narrative: Narrative) => Narrative): boolean => {
      const shown = shownNow();
      if (!shown) return false;
      const next = make(shown.narrative);
      if (next === shown.narrative) return false;
      record(shown);
      appStore.getState().updateNarrative(next);
      return true;
    },
    [record],
  );

  const fixClipTiming = useCallback(
    (clipId: string, timing: Pick<QuoteTiming, "startTime" | "endTime">) =>
      change((narrative) => applyClipTiming(narrative, clipId, timing)),
    [change],
  );

  const fixAllTimings = useCallback(
    (transcripts: readonly Transcript[]) =>
      change((narrative) => fixAllClips(narrative, transcripts).narrative),
    [change],
  );

  const addClip = useCallback(
    (sectionId: string, clip: Clip) =>
      change((narrative) => appendClip(narrative, sectionId, clip)),
    [change],
  );

  const undo = useCallback(() => {
    const shown = shownNow();
    const popped = shown && popSnapshot(latest.current, shown.key);
    if (!popped) return;
    commit(popped.history);
    appStore.getState().updateNarrative(popped.snapshot);
  }, [commit]);

  const shown = shownNow();
  return {
    canUndo: canUndo(history, shown?.key ?? null),
    undo,
    reorderSections,
    reorderClips,
    addReserveSection,
    addReserveClip,
    fixClipTiming,
    fixAllTimings,
    addClip,
  };
}
