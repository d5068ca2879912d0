import { useStore } from "zustand";
import { createCallModel } from "../ai/models";
import { invoke } from "../bridge";
import { nowTimestamp } from "../model/helpers";
import { createBackup, deleteProjectFile } from "../project/effects/files";
import { createAppStore, type AppStore } from "./appStore";

export * from "./appStore";
export { startAutoSave } from "./autoSave";
export type { RefineOutcome } from "./refineNarrative";
export type { AnalysisOutcome, SoundbiteAnalysisRequest } from "./runSoundbiteAnalysis";

/** Every language-model request of the interface goes through the core's `ai_generate`. */
export const callModel = createCallModel((args) => invoke("ai_generate", args));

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
