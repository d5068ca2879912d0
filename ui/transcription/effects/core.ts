// What the transcription workflows need from outside, passed in so tests can stand in for it.

import type { ArgsOf, CommandName, ResultOf } from "../../bridge";

/** Calls one core command (the bridge's `invoke` in the application). */
export type CoreCall = <C extends CommandName>(cmd: C, args: ArgsOf<C>) => Promise<ResultOf<C>>;

/** Waits `ms` milliseconds. */
export type Sleep = (ms: number) => Promise<void>;

export const realSleep: Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A failure to show in the alert dialog; `path` is shown in a fixed-width font. */
export interface FailureAlert {
  title: string;
  message: string;
  path?: string;
}

/** The picked paths of an open dialog's answer: none when cancelled. */
export function pickedPaths(answer: string | string[] | null): string[] {
  if (answer === null) return [];
  return Array.isArray(answer) ? answer : [answer];
}
