// The edits every slice makes to the current project: each replaces only the records it
// changes, so a view holding an unchanged record keeps the same object.

import type { StoreApi } from "zustand/vanilla";
import type { Narrative, Project, Transcript } from "../../model/types";
import type { AppStore, AppStoreDeps } from "../appStore";

/** Moves the item at `from` to `to`; the same array when either index is out of range. */
export function moveItem<T>(items: readonly T[], from: number, to: number): T[] | null {
  if (!Number.isInteger(from) || !Number.isInteger(to)) return null;
  if (from < 0 || from >= items.length || to < 0 || to >= items.length) return null;
  if (from === to) return null;
  const next = items.slice();
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved as T);
  return next;
}

export function replaceAt<T>(items: readonly T[], index: number, item: T): T[] {
  const next = items.slice();
  next[index] = item;
  return next;
}

export interface ProjectChanges {
  /**
   * Applies a content change to the current project. `change` returns the new record, or
   * undefined when there is nothing to change (then nothing is marked dirty).
   */
  changeCurrent(change: (project: Project) => Project | undefined, touch?: boolean): void;
  changeTranscript(
    transcriptId: string,
    change: (transcript: Transcript) => Transcript | undefined,
  ): void;
  changeCurrentNarrative(change: (narrative: Narrative) => Narrative | undefined): void;
}

/** What a slice is built from: the store it belongs to, the outside world, the shared edits. */
export interface SliceTools extends ProjectChanges {
  set: StoreApi<AppStore>["setState"];
  get: StoreApi<AppStore>["getState"];
  api: StoreApi<AppStore>;
  deps: AppStoreDeps;
}

export function createProjectChanges(
  set: StoreApi<AppStore>["setState"],
  get: StoreApi<AppStore>["getState"],
  now: () => string,
): ProjectChanges {
  const changeCurrent: ProjectChanges["changeCurrent"] = (change, touch = true) => {
    const state = get();
    const index = state.projects.findIndex((p) => p.id === state.currentProjectId);
    if (index < 0) return;
    const before = state.projects[index] as Project;
    const changed = change(before);
    if (!changed) return;
    const after = touch ? { ...changed, updatedAt: now() } : changed;
    set({ projects: replaceAt(state.projects, index, after), isDirty: true });
  };

  const changeTranscript: ProjectChanges["changeTranscript"] = (transcriptId, change) =>
    changeCurrent((project) => {
      const index = project.transcripts.findIndex((t) => t.id === transcriptId);
      if (index < 0) return undefined;
      const changed = change(project.transcripts[index] as Transcript);
      if (!changed) return undefined;
      return { ...project, transcripts: replaceAt(project.transcripts, index, changed) };
    });

  const changeCurrentNarrative: ProjectChanges["changeCurrentNarrative"] = (change) =>
    changeCurrent((project) => {
      const index = project.currentNarrativeIndex;
      const narrative = project.narratives[index];
      if (!narrative) return undefined;
      const changed = change(narrative);
      if (!changed) return undefined;
      return { ...project, narratives: replaceAt(project.narratives, index, changed) };
    });

  return { changeCurrent, changeTranscript, changeCurrentNarrative };
}
