// The first rough cut of a project from the editor's brief and options: both are stored before
// the request goes out, so a failed request never costs the editor what they typed.

import type { StoreApi } from "zustand/vanilla";
import { hasAnyAiKey, type CallModel } from "../ai/models";
import { modelAccessOf } from "./modelAccess";
import { generateNarrative } from "../ai/narrative/generate";
import { errorText } from "../model/errorText";
import type {
  BackupReason,
  Narrative,
  NarrativeConfig,
  Project,
  ProjectContext,
} from "../model/types";
import type { AppStore } from "./appStore";

export type CreateOutcome =
  | { status: "skipped" }
  | { status: "created"; narrative: Narrative }
  | { status: "failed"; message: string };

export interface CreateDeps {
  callModel: CallModel;
  /** Writes a backup of the project; its failure is ignored here. */
  createBackup(project: Project, reason: BackupReason): Promise<void>;
}

export const GENERATION_PROJECT_CLOSED_MESSAGE =
  "The project was closed before the generation finished; no version was added.";

const CONTEXT_KEYS = [
  "description",
  "tone",
  "targetAudience",
  "requiredBeats",
  "speakerProminence",
] as const satisfies readonly (keyof ProjectContext)[];

function sameContext(stored: ProjectContext | undefined, next: ProjectContext): boolean {
  return stored !== undefined && CONTEXT_KEYS.every((key) => stored[key] === next[key]);
}

function sameConfig(stored: NarrativeConfig | undefined, next: NarrativeConfig): boolean {
  return (
    stored !== undefined &&
    stored.targetLengthSeconds === next.targetLengthSeconds &&
    stored.modelChoice === next.modelChoice &&
    stored.enableNarration === next.enableNarration &&
    stored.storyArcId === next.storyArcId &&
    "storyArcId" in stored === "storyArcId" in next
  );
}

/**
 * Generates a new narrative version of the current project and, when it arrives, shows it in
 * the narrative view. The calling view shows the outcome's message when it fails.
 */
export async function createNarrative(
  store: StoreApi<AppStore>,
  deps: CreateDeps,
  context: ProjectContext,
  config: NarrativeConfig,
): Promise<CreateOutcome> {
  const state = store.getState();
  const project = state.currentProject();
  // A second run while one is going would add two versions for one press.
  if (!project || !hasAnyAiKey(modelAccessOf(state, project)) || state.isGenerating) {
    return { status: "skipped" };
  }
  // Storing what is already stored would only rewrite the file with a new change time.
  if (!sameContext(project.context, context)) state.updateProjectContext(context);
  if (!sameConfig(project.lastNarrativeConfig, config)) state.updateLastNarrativeConfig(config);
  state.setIsGenerating(true);
  state.setStatusMessage("Selecting and arranging clips...");
  try {
    const narrative = await generateNarrative(
      {
        transcripts: project.transcripts,
        context,
        config,
        onProgress: (text) => store.getState().setStatusMessage(text),
      },
      { callModel: deps.callModel },
    );
    const after = store.getState();
    after.setStatusMessage("");
    // The cut belongs to the transcripts it was made from, never to a project opened meanwhile.
    if (after.currentProjectId !== project.id) {
      return { status: "failed", message: GENERATION_PROJECT_CLOSED_MESSAGE };
    }
    after.addNarrative(narrative);
    const withVersion = store.getState().currentProject();
    if (withVersion) await deps.createBackup(withVersion, "narrative").catch(() => undefined);
    store.getState().setView("narrative");
    return { status: "created", narrative };
  } catch (error) {
    store.getState().setStatusMessage("");
    return { status: "failed", message: errorText(error, String(error)) };
  } finally {
    store.getState().setIsGenerating(false);
  }
}
