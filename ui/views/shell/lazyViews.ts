// The project views' code is fetched and parsed when a view is first shown, so the window's
// first frame waits only for the shell and the home view.

import { lazy } from "react";

export const NewProjectView = lazy(() =>
  import("../home/NewProjectView").then((m) => ({ default: m.NewProjectView })),
);
export const SettingsView = lazy(() =>
  import("../settings/SettingsView").then((m) => ({ default: m.SettingsView })),
);
export const TranscriptsView = lazy(() =>
  import("../transcripts/TranscriptsView").then((m) => ({ default: m.TranscriptsView })),
);
export const CreateNarrativeView = lazy(() =>
  import("../createNarrative/CreateNarrativeView").then((m) => ({
    default: m.CreateNarrativeView,
  })),
);
export const NarrativeView = lazy(() =>
  import("../narrative/NarrativeView").then((m) => ({ default: m.NarrativeView })),
);
export const SoundbitesView = lazy(() =>
  import("../soundbites/SoundbitesView").then((m) => ({ default: m.SoundbitesView })),
);
export const ExportView = lazy(() =>
  import("../export/ExportView").then((m) => ({ default: m.ExportView })),
);
