// The view a project opens into, from its mode and how far its work has come.

import { modeOf } from "./helpers";
import type { Project } from "./types";
import type { ViewId } from "./viewId";
import { projectProgress } from "./workflow";

export function openingView(project: Project): ViewId {
  const { hasTranscripts, hasNarratives, hasSoundbites } = projectProgress(project);
  switch (modeOf(project)) {
    case "selects":
      return hasTranscripts ? "soundbites" : "transcripts";
    case "both":
      if (hasNarratives && hasSoundbites) return "soundbites";
      if (hasNarratives) return "narrative";
      if (hasSoundbites) return "soundbites";
      return hasTranscripts ? "create-narrative" : "transcripts";
    case "ai-cut":
      if (hasNarratives) return "narrative";
      return hasTranscripts ? "create-narrative" : "transcripts";
  }
}
