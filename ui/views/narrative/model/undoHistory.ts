// The view's undo history, kept apart for every version it was taken from. A snapshot is only
// ever handed back for the version it came from: switching versions, or a revision that adds a
// new current version, shows that version's own history (empty for a new one), and switching
// back finds the earlier version's history as it was left.
//
// Store actions never change a record in place (they replace it), so the narrative record
// itself is as good as a deep copy and costs nothing to keep.

import type { Narrative } from "../../../model/types";

export type UndoHistory = ReadonlyMap<string, readonly Narrative[]>;

export const emptyHistory: UndoHistory = new Map();

/**
 * Names one version of one project: its position and its id, so that neither another position
 * nor another record at the same position (a different project's) can take its snapshots.
 */
export function versionKey(projectId: string, index: number, narrative: Narrative): string {
  return `${projectId}\u0000${index}\u0000${narrative.id}`;
}

export function pushSnapshot(history: UndoHistory, key: string, shown: Narrative): UndoHistory {
  const next = new Map(history);
  next.set(key, [...(history.get(key) ?? []), shown]);
  return next;
}

/** The most recent snapshot of `key` and the history without it, or null when there is none. */
export function popSnapshot(
  history: UndoHistory,
  key: string,
): { snapshot: Narrative; history: UndoHistory } | null {
  const stack = history.get(key);
  if (!stack || stack.length === 0) return null;
  const next = new Map(history);
  if (stack.length === 1) next.delete(key);
  else next.set(key, stack.slice(0, -1));
  return { snapshot: stack[stack.length - 1] as Narrative, history: next };
}

export function canUndo(history: UndoHistory, key: string | null): boolean {
  return key !== null && (history.get(key)?.length ?? 0) > 0;
}
