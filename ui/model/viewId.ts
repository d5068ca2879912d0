// The views the window can show, by their ids.

export type ViewId =
  | "home"
  | "project-setup"
  | "settings"
  | "transcripts"
  | "create-narrative"
  | "narrative"
  | "soundbites"
  | "export";
