// Saves the current project after every change. Started once by the application shell.

import type { StoreApi } from "zustand/vanilla";
import { errorText } from "../model/errorText";
import type { Project } from "../model/types";
import { selectCurrentProject, type AppStore } from "./appStore";

export type ProjectSaver = (project: Project) => Promise<boolean>;

/** Subscribes the automatic save; returns the function that stops it. */
export function startAutoSave(store: StoreApi<AppStore>, save: ProjectSaver): () => void {
  const saveCurrent = (project: Project) => {
    save(project).then(
      (written) => {
        if (!written) return;
        const state = store.getState();
        // Only the state that was written is clean; a later change has its own save queued.
        if (selectCurrentProject(state) === project) state.clearDirty();
        if (state.saveError !== null) state.setSaveError(null);
      },
      (error: unknown) => {
        console.error("[auto-save]", error);
        store.getState().setSaveError(errorText(error, "Auto-save failed"));
      },
    );
  };

  return store.subscribe((state, previous) => {
    if (!state.isDirty) return;
    // Opening another project changes nothing in it; the flag belongs to the one left.
    if (state.currentProjectId !== previous.currentProjectId) return;
    const project = selectCurrentProject(state);
    if (!project) return;
    const becameDirty = !previous.isDirty;
    if (becameDirty || project !== selectCurrentProject(previous)) saveCurrent(project);
  });
}
