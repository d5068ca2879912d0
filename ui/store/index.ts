import { useStore } from "zustand";
import { nowTimestamp } from "../model/helpers";
import { deleteProjectFile } from "../project/effects/files";
import { createAppStore, type AppStore } from "./appStore";

export * from "./appStore";
export { startAutoSave } from "./autoSave";

/** The application's one store. */
export const appStore = createAppStore({ deleteProjectFile, now: nowTimestamp });

export function useAppStore<T>(selector: (state: AppStore) => T): T {
  return useStore(appStore, selector);
}
