// The analysis run of the selects workflow: the project's story outline (made once and kept),
// one soundbite request per transcript, each result stored as soon as it arrives, and
// optionally a theme grouping of the whole project.

import type { StoreApi } from "zustand/vanilla";
import { hasAnyAiKey, type CallModel } from "../ai/models";
import { modelAccessOf } from "./modelAccess";
import { analyzeStory } from "../ai/narrative/outline";
import { generateSoundbites, makeModelVersion } from "../ai/soundbites/generate";
import type { SoundbiteOptions } from "../ai/soundbites/prompt";
import { generateThemes, makeThemeVersion } from "../ai/themes/generate";
import { errorText } from "../model/errorText";
import type { BackupReason, ModelChoice, Project } from "../model/types";
import type { AppStore } from "./appStore";

export interface SoundbiteAnalysisRequest {
  modelChoice: ModelChoice;
  options: Omit<SoundbiteOptions, "outline">;
  withThemes: boolean;
  /** Called once every transcript has its new version, before any theme grouping. */
  onSoundbitesDone?: () => void;
}

export type AnalysisOutcome =
  { status: "skipped" } | { status: "done" } | { status: "failed"; message: string };

export interface AnalysisDeps {
  callModel: CallModel;
  now(): string;
  /** Writes a backup of the project; its failure is ignored here. */
  createBackup(project: Project, reason: BackupReason): Promise<void>;
}

export const ANALYSIS_PROJECT_CLOSED_MESSAGE =
  "The project was closed before the analysis finished; the results made so far were kept.";

class ProjectClosed extends Error {}

/**
 * Runs the analysis over the current project. The calling view clears its error when it starts
 * one and shows the outcome's message when it fails; whatever was stored before a failure stays.
 */
export async function runSoundbiteAnalysis(
  store: StoreApi<AppStore>,
  deps: AnalysisDeps,
  request: SoundbiteAnalysisRequest,
): Promise<AnalysisOutcome> {
  const state = store.getState();
  const project = state.currentProject();
  // A second run while one is going would add two versions per transcript for one request.
  if (!project || !hasAnyAiKey(modelAccessOf(state, project)) || state.isAnalyzing) {
    return { status: "skipped" };
  }
  const { modelChoice, options } = request;
  const setStatus = (text: string) => store.getState().setStatusMessage(text);
  // Results belong to the project they were made from, never to one opened during a wait.
  const stillOpen = () => {
    const after = store.getState();
    if (after.currentProjectId !== project.id) throw new ProjectClosed();
    return after;
  };

  state.setIsAnalyzing(true);
  try {
    let outline = project.lastStoryOutline;
    if (!outline) {
      setStatus("Reading full transcripts and developing story outline...");
      outline = await analyzeStory(
        {
          transcripts: project.transcripts,
          context: project.context,
          config: { modelChoice },
          onProgress: setStatus,
        },
        { callModel: deps.callModel },
      );
      stillOpen().setStoryOutline(outline);
    }

    const transcripts = project.transcripts;
    for (const [index, transcript] of transcripts.entries()) {
      setStatus(
        `Analyzing soundbites (${index + 1}/${transcripts.length}): ${transcript.sourceFileName}...`,
      );
      const soundbites = await generateSoundbites(
        { transcript, modelChoice, options: { ...options, outline }, onProgress: setStatus },
        { callModel: deps.callModel },
      );
      stillOpen().addSoundbiteVersion(
        transcript.id,
        makeModelVersion(modelChoice, soundbites, options.durationRange, deps.now()),
      );
    }
    request.onSoundbitesDone?.();

    if (request.withThemes) {
      setStatus("Generating themes...");
      const themes = await generateThemes(
        { transcripts: stillOpen().currentProject()?.transcripts ?? transcripts, modelChoice },
        { callModel: deps.callModel },
      );
      stillOpen().addThemeVersion(makeThemeVersion(modelChoice, themes, new Date(deps.now())));
    }

    setStatus("");
    const finished = stillOpen().currentProject();
    if (finished) await deps.createBackup(finished, "soundbites").catch(() => undefined);
    return { status: "done" };
  } catch (error) {
    setStatus("");
    if (error instanceof ProjectClosed) {
      return { status: "failed", message: ANALYSIS_PROJECT_CLOSED_MESSAGE };
    }
    return { status: "failed", message: errorText(error, String(error)) };
  } finally {
    store.getState().setIsAnalyzing(false);
  }
}
