// Which workflow steps the step bar shows and enables for a project.

import { modeOf } from "./helpers";
import type { Project } from "./types";
import type { ViewId } from "./viewId";

export interface WorkflowStep {
  label: string;
  view: ViewId;
  enabled: boolean;
}

export function projectProgress(project: Project) {
  const hasTranscripts = project.transcripts.length > 0;
  const hasNarratives = project.narratives.length > 0;
  const hasSoundbites =
    hasTranscripts && project.transcripts.some((t) => (t.soundbiteVersions ?? []).length > 0);
  return { hasTranscripts, hasNarratives, hasSoundbites };
}

export function workflowSteps(project: Project): WorkflowStep[] {
  const mode = modeOf(project);
  const { hasTranscripts, hasNarratives, hasSoundbites } = projectProgress(project);
  const cuts = mode === "ai-cut" || mode === "both";
  const selects = mode === "selects" || mode === "both";
  const exportEnabled =
    mode === "selects"
      ? hasSoundbites
      : mode === "both"
        ? hasNarratives || hasSoundbites
        : hasNarratives;
  const steps: WorkflowStep[] = [{ label: "Transcripts", view: "transcripts", enabled: true }];
  if (cuts) {
    steps.push({ label: "Create Narrative", view: "create-narrative", enabled: hasTranscripts });
    steps.push({ label: "Narrative", view: "narrative", enabled: hasNarratives });
  }
  if (selects) steps.push({ label: "Selects", view: "soundbites", enabled: hasTranscripts });
  steps.push({ label: "Export", view: "export", enabled: exportEnabled });
  return steps;
}

export function showsStepBar(view: ViewId): boolean {
  return view !== "home" && view !== "settings" && view !== "project-setup";
}
