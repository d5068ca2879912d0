// The current project's rough cuts: their versions, the order of their sections and clips, and
// the brief and outline they were made from.

import type { Narrative, NarrativeConfig, StoryOutline } from "../../model/types";
import { refineNarrative, type RefineOutcome } from "../refineNarrative";
import { moveItem, replaceAt, type SliceTools } from "./changes";

export interface NarrativesActions {
  updateLastNarrativeConfig(config: NarrativeConfig): void;
  setStoryOutline(outline: StoryOutline): void;
  addNarrative(narrative: Narrative): void;
  setCurrentNarrative(index: number): void;
  updateNarrative(narrative: Narrative): void;
  reorderSections(from: number, to: number): void;
  reorderClipsInSection(sectionId: string, from: number, to: number): void;
  /** Revises the narrative being shown into a new version of the current project. */
  refineNarrative(feedback: string, shown: Narrative | undefined): Promise<RefineOutcome>;
}

export function createNarrativesSlice({
  api,
  deps,
  changeCurrent,
  changeCurrentNarrative,
}: SliceTools): NarrativesActions {
  return {
    updateLastNarrativeConfig: (config) =>
      changeCurrent((p) => ({ ...p, lastNarrativeConfig: config })),
    setStoryOutline: (outline) => changeCurrent((p) => ({ ...p, lastStoryOutline: outline })),
    addNarrative: (narrative) =>
      changeCurrent((p) => ({
        ...p,
        narratives: [...p.narratives, narrative],
        currentNarrativeIndex: p.narratives.length,
      })),
    setCurrentNarrative: (index) =>
      changeCurrent((p) => ({ ...p, currentNarrativeIndex: index }), false),
    updateNarrative: (narrative) => changeCurrentNarrative(() => narrative),
    reorderSections: (from, to) =>
      changeCurrentNarrative((n) => {
        const sections = moveItem(n.sections, from, to);
        return sections ? { ...n, sections } : undefined;
      }),
    reorderClipsInSection: (sectionId, from, to) =>
      changeCurrentNarrative((n) => {
        const sectionIndex = n.sections.findIndex((s) => s.id === sectionId);
        const section = n.sections[sectionIndex];
        if (!section) return undefined;
        const clips = moveItem(section.clips, from, to);
        if (!clips) return undefined;
        const durationSeconds = clips.reduce((sum, clip) => sum + clip.durationSeconds, 0);
        return {
          ...n,
          sections: replaceAt(n.sections, sectionIndex, { ...section, clips, durationSeconds }),
        };
      }),
    refineNarrative: (feedback, shown) => refineNarrative(api, deps, feedback, shown),
  };
}
