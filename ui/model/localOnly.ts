// "Keep this project on this machine": the project setting that keeps every request for a
// project on the editor's own machine.

import type { Project } from "./types";

/** The words every refusal of a cloud request for such a project uses. */
export const LOCAL_ONLY_REFUSAL =
  'This project is set to "Keep this project on this machine": it is not sent to cloud services.';

/** Only `true` turns it on; files written before the setting have no such field. */
export function isKeptOnThisMachine(project: Pick<Project, "settings"> | undefined): boolean {
  return project?.settings.localOnly === true;
}
