// The export view's own state (nothing of it is saved with the project) and what the project
// and those choices make of each other.

import { useMemo, useState } from "react";
import {
  chosenNarrative,
  initialAiVersionChoice,
  initialThemeVersionChoice,
  selectsCounts,
  themesInUse,
  type ExportChoices,
  type SelectsSource,
} from "../../export";
import type { Project } from "../../model/types";

export function useExportState(project: Project) {
  const [exported, setExported] = useState<string[]>([]);
  const [offline, setOffline] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [missing, setMissing] = useState<string[]>([]);
  const [narrativeChoice, setNarrativeChoice] = useState(project.currentNarrativeIndex);
  const [source, setSource] = useState<SelectsSource>("segments");
  const [includeAiPicks, setIncludeAiPicks] = useState(false);
  const [aiVersionChoice, setAiVersionChoice] = useState(() => initialAiVersionChoice(project));
  const [themeVersionChoice, setThemeVersionChoice] = useState(() =>
    initialThemeVersionChoice(project),
  );
  const [includeAiPicksThematic, setIncludeAiPicksThematic] = useState(true);
  const [includeSlates, setIncludeSlates] = useState(false);
  const [gapSeconds, setGapSeconds] = useState(5);
  const [captionSpeakerNames, setCaptionSpeakerNames] = useState(false);
  const [generatingThemes, setGeneratingThemes] = useState(false);
  const [drawingSlates, setDrawingSlates] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [progress, setProgress] = useState("");
  const [themeError, setThemeError] = useState<string | null>(null);

  const narrative = chosenNarrative(project, narrativeChoice);
  const themes = useMemo(
    () => themesInUse(project, themeVersionChoice),
    [project, themeVersionChoice],
  );
  const counts = useMemo(
    () => selectsCounts(project, source, includeAiPicks),
    [project, source, includeAiPicks],
  );
  const choices: ExportChoices = {
    project,
    narrative,
    offline,
    source,
    includeAiPicks,
    themes,
    includeAiPicksThematic,
    includeSlates,
    gapSeconds,
    starredCount: counts.starred,
    captionSpeakerNames,
  };

  return {
    choices,
    counts,
    exported,
    addExported: (path: string) => setExported((paths) => [...paths, path]),
    offline,
    setOffline,
    settingsOpen,
    setSettingsOpen,
    missing,
    setMissing,
    narrativeChoice,
    setNarrativeChoice,
    setSource,
    setIncludeAiPicks,
    aiVersionChoice,
    setAiVersionChoice,
    themeVersionChoice,
    setThemeVersionChoice,
    setIncludeAiPicksThematic,
    setIncludeSlates,
    setGapSeconds,
    captionSpeakerNames,
    setCaptionSpeakerNames,
    generatingThemes,
    setGeneratingThemes,
    drawingSlates,
    setDrawingSlates,
    downloading,
    setDownloading,
    progress,
    setProgress,
    themeError,
    setThemeError,
  };
}

export type ExportState = ReturnType<typeof useExportState>;
