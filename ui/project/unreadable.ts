// Which registered project files that cannot be read now stay in the recent list.

export const DRIVE_NOT_CONNECTED = "Drive not connected";

/** A registered project that cannot be read now but may be later, with the reason shown. */
export interface WaitingProject {
  path: string;
  /** The file's name without its folder and extension: the project's own name is inside it. */
  name: string;
  reason: string;
}

/**
 * Why an unreadable project stays listed, or null when it drops out. A file too large for this
 * build, on a drive that is not plugged in, or refused by the system's permissions may be read
 * again later, so dropping it would lose the user's work from the list; a file that is gone from
 * a connected place, or that the grants refuse, is not coming back by itself.
 */
export function reasonToKeep(message: string, driveConnected: boolean): string | null {
  if (!driveConnected) return DRIVE_NOT_CONNECTED;
  if (message.startsWith("Refusing to read ")) return message;
  if (message.endsWith(": Permission denied")) return message;
  return null;
}

export function waitingProjectName(path: string): string {
  const file = path.slice(path.lastIndexOf("/") + 1);
  const dot = file.lastIndexOf(".");
  return dot > 0 ? file.slice(0, dot) : file;
}
