// "Keep this project on this machine": the project setting that keeps every request for a
// project on the editor's own machine.

import type { LocalServices } from "./types";

/** The words every refusal of a cloud request for such a project uses. */
export const LOCAL_ONLY_REFUSAL =
  'This project is set to "Keep this project on this machine": it is not sent to cloud services.';

/**
 * Files written before the setting have no such field. Any value but `false` keeps the project
 * here: a damaged file must not send an editor's footage to the cloud.
 */
export function isKeptOnThisMachine(
  project: { settings: { localOnly?: unknown } } | undefined,
): boolean {
  const value: unknown = project?.settings.localOnly;
  return value !== undefined && value !== false;
}

/** Whether a speech server on this machine is set up: its address and its model. */
export function hasLocalSpeech(services: LocalServices): boolean {
  return services.speechUrl.trim() !== "" && services.speechModel.trim() !== "";
}
