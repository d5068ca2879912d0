// A theme grouping of the open project asked for on its own (the soundbites view's "Generate
// Themes"): the analyzing flag and the status line for its duration, the grouping stored as the
// project's newest theme version.

import type { StoreApi } from "zustand/vanilla";
import type { CallModel } from "../../ai/models";
import { generateThemes, makeThemeVersion } from "../../ai/themes/generate";
import { errorText } from "../../model/errorText";
import type { ModelChoice } from "../../model/types";
import type { AppStore } from "../../store/appStore";

export type ThemesOutcome =
  { status: "skipped" } | { status: "done" } | { status: "failed"; message: string };

export async function generateProjectThemes(
  store: StoreApi<AppStore>,
  deps: { callModel: CallModel; now(): Date },
  modelChoice: ModelChoice,
): Promise<ThemesOutcome> {
  const state = store.getState();
  const project = state.currentProject();
  if (!project || state.isAnalyzing) return { status: "skipped" };
  state.setIsAnalyzing(true);
  state.setStatusMessage("Generating themes...");
  try {
    const themes = await generateThemes(
      { transcripts: project.transcripts, modelChoice },
      { callModel: deps.callModel },
    );
    const after = store.getState();
    // A grouping belongs to the project it was made from, not to one opened meanwhile.
    if (after.currentProjectId === project.id) {
      after.addThemeVersion(makeThemeVersion(modelChoice, themes, deps.now()));
    }
    return { status: "done" };
  } catch (error) {
    return { status: "failed", message: errorText(error, String(error)) };
  } finally {
    store.getState().setStatusMessage("");
    store.getState().setIsAnalyzing(false);
  }
}
