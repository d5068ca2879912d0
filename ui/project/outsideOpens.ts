// What the interface does with project files the application was asked to open from outside it
// (the command line, the file manager), once the core has admitted or refused each and the list
// of projects has been read again.

import type { Project } from "../model/types";

/** One file as the core hands it over: admitted (granted and listed), or refused and why. */
export interface OutsideOpen {
  path: string;
  error: string | null;
}

export interface OutsidePlan<T> {
  /** The project to show, in the view that fits it: the last one admitted and listed. */
  open: T | null;
  /** The home view's message when any file could not be opened, else null. */
  alert: string | null;
}

/** Says why a listed file that was read but gave no project is not shown. */
export const NOT_A_PROJECT_MESSAGE = "The file holds no Tessaro project";

function fileName(path: string): string {
  return path.split("/").pop() || path;
}

/**
 * Every file that could not be opened goes into one message (by name when there are several);
 * with none, the last project that opened is shown. One that was refused, or read and found
 * unreadable, or read and found to hold nothing, counts as not opened.
 */
export function planOutsideOpens<T extends Pick<Project, "filePath">>(
  opens: readonly OutsideOpen[],
  projects: readonly T[],
  unreadable: ReadonlyMap<string, string>,
): OutsidePlan<T> {
  const failures: { path: string; message: string }[] = [];
  let open: T | null = null;
  for (const { path, error } of opens) {
    const message =
      error ??
      unreadable.get(path) ??
      (projects.some((p) => p.filePath === path) ? null : NOT_A_PROJECT_MESSAGE);
    if (message !== null) {
      if (!failures.some((f) => f.path === path)) failures.push({ path, message });
      continue;
    }
    open = projects.find((p) => p.filePath === path) ?? null;
  }
  if (failures.length === 0) return { open, alert: null };
  const alert =
    failures.length === 1
      ? failures[0]!.message
      : failures.map((f) => `${fileName(f.path)}: ${f.message}`).join("\n");
  return { open: null, alert };
}
