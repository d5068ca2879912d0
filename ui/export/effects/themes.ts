// A theme grouping made from the export view, stored as a new theme version of the project.

import type { StoreApi } from "zustand/vanilla";
import { defaultModelChoice, hasAnyAiKey, type CallModel } from "../../ai/models";
import { generateThemes, makeThemeVersion } from "../../ai/themes/generate";
import { errorText } from "../../model/errorText";
import type { AppStore } from "../../store/appStore";
import { modelAccessOf } from "../../store/modelAccess";

export type ThemesOutcome =
  { status: "skipped" } | { status: "done" } | { status: "failed"; message: string };

export async function generateThemesForExport(
  store: StoreApi<AppStore>,
  deps: { callModel: CallModel; now?: () => Date },
): Promise<ThemesOutcome> {
  const state = store.getState();
  const project = state.currentProject();
  const access = modelAccessOf(state, project);
  if (!project || !hasAnyAiKey(access)) return { status: "skipped" };
  const modelChoice = defaultModelChoice(access);
  const setStatus = (text: string) => store.getState().setStatusMessage(text);
  try {
    const themes = await generateThemes(
      { transcripts: project.transcripts, modelChoice, onProgress: setStatus },
      deps,
    );
    // A grouping belongs to the project it was made from, never to one opened during the wait.
    if (store.getState().currentProjectId !== project.id) return { status: "skipped" };
    store.getState().addThemeVersion(makeThemeVersion(modelChoice, themes, deps.now?.()));
    return { status: "done" };
  } catch (error) {
    console.error("[export]", error);
    return { status: "failed", message: errorText(error, "Unknown error") };
  } finally {
    setStatus("");
  }
}
