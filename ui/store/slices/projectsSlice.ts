// The list of projects, which one is open, whether it has changes not yet written, and the
// project-wide records that are neither transcripts nor narratives.

import { defaultSettings, emptyContext, newId } from "../../model/helpers";
import type {
  BatchEntry,
  Project,
  ProjectContext,
  ProjectMode,
  ProjectSettings,
} from "../../model/types";
import type { SliceTools } from "./changes";

export interface ProjectsState {
  projects: Project[];
  currentProjectId: string | null;
  batchQueue: BatchEntry[];
  isDirty: boolean;
}

export interface ProjectsActions {
  currentProject(): Project | undefined;

  clearDirty(): void;
  setBatchQueue(entries: BatchEntry[]): void;
  updateBatchEntry(id: string, changes: Partial<BatchEntry>): void;
  clearBatchQueue(): void;

  setProjects(projects: Project[]): void;
  createProject(name: string, mode: ProjectMode, filePath: string, exportFolder: string): Project;
  setCurrentProject(id: string | null): void;
  deleteProject(id: string): void;
  deleteProjects(ids: readonly string[]): void;

  updateProjectMode(mode: ProjectMode): void;
  updateProjectContext(context: ProjectContext): void;
  updateProjectSettings(settings: Partial<ProjectSettings>): void;
  updateExportFolder(path: string): void;
}

export function initialProjectsState(): ProjectsState {
  return { projects: [], currentProjectId: null, batchQueue: [], isDirty: false };
}

export function selectCurrentProject(state: ProjectsState): Project | undefined {
  if (state.currentProjectId === null) return undefined;
  return state.projects.find((p) => p.id === state.currentProjectId);
}

/**
 * A list read from disk, with the current project kept as it is in memory while it has changes
 * not yet written: its file then holds an older state (a failed save, or one still queued), and
 * taking that would drop the changes in memory and, through the next save, on disk.
 */
export function keepUnsavedCurrent(state: ProjectsState, loaded: Project[]): Project[] {
  const current = state.isDirty ? selectCurrentProject(state) : undefined;
  if (!current) return loaded;
  return loaded.map((p) => (p.filePath === current.filePath ? current : p));
}

export function createProjectsSlice({
  set,
  get,
  deps,
  changeCurrent,
}: SliceTools): ProjectsActions {
  const removeProjects = (ids: readonly string[]) => {
    const doomed = new Set(ids);
    const state = get();
    for (const project of state.projects) {
      if (doomed.has(project.id)) {
        deps.deleteProjectFile(project.filePath).catch(() => undefined);
      }
    }
    set({
      projects: state.projects.filter((p) => !doomed.has(p.id)),
      currentProjectId:
        state.currentProjectId !== null && doomed.has(state.currentProjectId)
          ? null
          : state.currentProjectId,
    });
  };

  return {
    currentProject: () => selectCurrentProject(get()),

    clearDirty: () => set({ isDirty: false }),
    setBatchQueue: (entries) => set({ batchQueue: entries }),
    updateBatchEntry: (id, changes) =>
      set((state) => ({
        batchQueue: state.batchQueue.map((entry) =>
          entry.id === id ? { ...entry, ...changes, id: entry.id } : entry,
        ),
      })),
    clearBatchQueue: () => set({ batchQueue: [] }),

    setProjects: (projects) => set({ projects }),
    createProject: (name, mode, filePath, exportFolder) => {
      const now = deps.now();
      const project: Project = {
        id: newId(),
        name,
        filePath,
        exportFolder,
        projectMode: mode,
        createdAt: now,
        updatedAt: now,
        settings: defaultSettings(),
        context: emptyContext(),
        transcripts: [],
        narratives: [],
        currentNarrativeIndex: -1,
      };
      set((state) => ({
        projects: [...state.projects, project],
        currentProjectId: project.id,
        batchQueue: [],
      }));
      return project;
    },
    setCurrentProject: (id) =>
      set((state) =>
        id === state.currentProjectId ? {} : { currentProjectId: id, batchQueue: [] },
      ),
    deleteProject: (id) => removeProjects([id]),
    deleteProjects: (ids) => removeProjects(ids),

    updateProjectMode: (mode) => changeCurrent((p) => ({ ...p, projectMode: mode })),
    updateProjectContext: (context) => changeCurrent((p) => ({ ...p, context })),
    updateProjectSettings: (settings) =>
      changeCurrent((p) => ({ ...p, settings: { ...p.settings, ...settings } })),
    updateExportFolder: (path) => changeCurrent((p) => ({ ...p, exportFolder: path })),
  };
}
