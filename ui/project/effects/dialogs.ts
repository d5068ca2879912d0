// The file dialogs of the home and new-project views, and what their answers mean.

import { invoke } from "../../bridge";

const PROJECT_FILTERS = [{ name: "Tessaro Project", extensions: ["tessaro"] }];

/** The project files the user picked (granting them), or an empty list when cancelled. */
export async function pickProjectFiles(): Promise<string[]> {
  const picked = await invoke("pick_open", { opts: { multiple: true, filters: PROJECT_FILTERS } });
  if (picked === null) return [];
  return Array.isArray(picked) ? picked : [picked];
}

/** Where a new project named `name` goes, or null when the user cancelled. */
export async function pickNewProjectPath(name: string): Promise<string | null> {
  return invoke("pick_save", {
    opts: { defaultPath: `${name}.tessaro`, filters: PROJECT_FILTERS },
  });
}
