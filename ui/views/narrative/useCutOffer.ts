// The open cut offered to the search's "Add to cut" while the narrative view is shown: a found
// line goes to the end of the focused section (the section of a focused clip), else of the last.

import { useEffect, useRef } from "react";
import { newId } from "../../model/helpers";
import type { Clip } from "../../model/types";
import { appStore } from "../../store";
import { offerCut } from "../shared/search/searchTargets";
import { clipOf, targetSectionId } from "./model/appendClip";

export function useCutOffer(
  focused: string | null,
  addClip: (sectionId: string, clip: Clip) => boolean,
) {
  const latest = useRef({ focused, addClip });
  useEffect(() => {
    latest.current = { focused, addClip };
  });
  useEffect(
    () =>
      offerCut({
        addToCut: (source) => {
          const project = appStore.getState().currentProject();
          const narrative = project?.narratives[project.currentNarrativeIndex];
          if (!narrative) return null;
          const sectionId = targetSectionId(narrative.sections, latest.current.focused);
          const section = narrative.sections.find((s) => s.id === sectionId);
          if (!section) return null;
          return latest.current.addClip(section.id, clipOf(source, newId())) ? section.title : null;
        },
      }),
    [],
  );
}
