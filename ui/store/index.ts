import { useStore } from "zustand";
import { createCallModel } from "../ai/models";
import { invoke } from "../bridge";
import { nowTimestamp } from "../model/helpers";
import type { NarrativeConfig, ProjectContext } from "../model/types";
import { createBackup, deleteProjectFile } from "../project/effects/files";
import { isKeptOnThisMachine } from "../model/localOnly";
import { createAppStore, selectCurrentProject, type AppStore } from "./appStore";
import { createNarrative, type CreateOutcome } from "./createNarrative";

export * from "./appStore";
export { modelAccessOf, localModelName } from "./modelAccess";
export { startAutoSave } from "./autoSave";
export type { CreateOutcome } from "./createNarrative";
export type { RefineOutcome } from "./refineNarrative";
export type { AnalysisOutcome, SoundbiteAnalysisRequest } from "./runSoundbiteAnalysis";

/** Every language-model request of the interface goes through the core's `ai_generate`. */
export const callModel = createCallModel(
  (args) => invoke("ai_generate", args),
  () => isKeptOnThisMachine(selectCurrentProject(appStore.getState())),
);

/** The application's one store. */
export const appStore = createAppStore({
  deleteProjectFile,
  now: nowTimestamp,
  callModel,
  createBackup,
});

export function useAppStore<T>(selector: (state: AppStore) => T): T {
  return useStore(appStore, selector);
}

/** Stores the brief and options of the current project and generates its next rough cut. */
export function startNarrative(
  context: ProjectContext,
  config: NarrativeConfig,
): Promise<CreateOutcome> {
  return createNarrative(appStore, { callModel, createBackup }, context, config);
}
