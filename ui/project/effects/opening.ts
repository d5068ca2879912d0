// Opening a listed project: the list holds only summaries, so the project itself is read when
// it is opened.

import type { StoreApi } from "zustand";
import { openingView } from "../../model/openingView";
import type { Project } from "../../model/types";
import { selectCurrentProject, type AppStore } from "../../store/appStore";
import { openProjectFile } from "./files";

/**
 * Makes the project in the file at `path` the current one and shows it in the view that fits
 * it. The project in memory is taken while it has changes not yet written to that file (the
 * file then holds an older state); otherwise the file as it is now. Throws the reader's
 * message when the file cannot be read or holds no project; then nothing changes.
 */
export async function openListedProject(store: StoreApi<AppStore>, path: string): Promise<Project> {
  const unsaved = (state: AppStore) => (state.isDirty ? selectCurrentProject(state) : undefined);
  const inMemory = unsaved(store.getState());
  const project = inMemory?.filePath === path ? inMemory : await openProjectFile(path);
  const state = store.getState();
  // Unsaved work on another file stays in memory, as the list kept it before.
  const kept = unsaved(state);
  state.setProjects(kept && kept.filePath !== path ? [kept, project] : [project]);
  state.setCurrentProject(project.id);
  state.setView(openingView(project));
  return project;
}
