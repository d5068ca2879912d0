// The revision of the narrative being shown: the editor's feedback reruns the rough-cut request
// and the answer becomes a new version, keeping every earlier one.

import type { StoreApi } from "zustand/vanilla";
import { defaultModelChoice, hasAnyAiKey, isLocalChoice, type CallModel } from "../ai/models";
import { modelAccessOf } from "./modelAccess";
import { generateNarrative } from "../ai/narrative/generate";
import { errorText } from "../model/errorText";
import type { BackupReason, Narrative, NarrativeConfig, Project } from "../model/types";
import type { AppStore } from "./appStore";

export type RefineOutcome =
  | { status: "skipped" }
  | { status: "refined"; narrative: Narrative }
  | { status: "failed"; message: string };

export interface RefineDeps {
  callModel: CallModel;
  /** Writes a backup of the project; its failure is ignored here. */
  createBackup(project: Project, reason: BackupReason): Promise<void>;
}

export const PROJECT_CLOSED_MESSAGE =
  "The project was closed before the revision finished; no version was added.";

/**
 * Revises `shown` (undefined when no version is current) of the current project. The calling
 * view clears its error when it starts one and shows the outcome's message when it fails.
 */
export async function refineNarrative(
  store: StoreApi<AppStore>,
  deps: RefineDeps,
  feedback: string,
  shown: Narrative | undefined,
): Promise<RefineOutcome> {
  const state = store.getState();
  const project = state.currentProject();
  // A second run while one is going would add two versions for one request.
  if (
    !project ||
    !hasAnyAiKey(modelAccessOf(state, project)) ||
    feedback.trim() === "" ||
    state.isGenerating
  ) {
    return { status: "skipped" };
  }
  const access = modelAccessOf(state, project);
  const last = project.lastNarrativeConfig;
  const config: NarrativeConfig =
    last && !(access.localOnly && !isLocalChoice(last.modelChoice))
      ? last
      : {
          // A project kept on this machine since its last cut refines with the local model.
          ...(last ?? { targetLengthSeconds: 0, enableNarration: false }),
          modelChoice: defaultModelChoice(access),
        };

  state.setIsGenerating(true);
  state.setStatusMessage("Refining narrative...");
  try {
    const narrative = await generateNarrative(
      {
        transcripts: project.transcripts,
        context: project.context,
        config,
        feedback,
        previous: shown,
        onProgress: (text) => store.getState().setStatusMessage(text),
      },
      { callModel: deps.callModel },
    );
    const after = store.getState();
    after.setStatusMessage("");
    // The cut belongs to the transcripts it was made from, never to a project opened meanwhile.
    if (after.currentProjectId !== project.id) {
      return { status: "failed", message: PROJECT_CLOSED_MESSAGE };
    }
    after.addNarrative(narrative);
    const withVersion = store.getState().currentProject();
    if (withVersion) await deps.createBackup(withVersion, "narrative").catch(() => undefined);
    return { status: "refined", narrative };
  } catch (error) {
    store.getState().setStatusMessage("");
    return { status: "failed", message: errorText(error, String(error)) };
  } finally {
    store.getState().setIsGenerating(false);
  }
}
