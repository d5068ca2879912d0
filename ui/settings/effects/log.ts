// The page's tagged console diagnostics go to the application's log too, and Settings → About
// opens the log's folder or copies the diagnostics.

import { invoke } from "../../bridge";
import { logLineOf } from "../../model/logLine";

type ConsoleLike = Pick<Console, "error" | "warn">;

/** Wraps `target`'s error and warn so tagged messages are also written to the log. */
export function forwardConsoleToLog(
  target: ConsoleLike,
  write: (line: string) => Promise<unknown> = (line) => invoke("write_log", { line }),
): void {
  for (const level of ["error", "warn"] as const) {
    const original = target[level].bind(target);
    target[level] = (...args: unknown[]) => {
      original(...args);
      const line = logLineOf(level, args);
      // A log that cannot be written must not raise a second diagnostic about itself.
      if (line !== null) write(line).catch(() => undefined);
    };
  }
}

export function openLogFolder(): Promise<null> {
  return invoke("open_log_folder", {});
}

/** What "Copy diagnostics" puts on the clipboard: version, platform and the log's last lines. */
export async function diagnosticsText(): Promise<string> {
  const d = await invoke("read_diagnostics", {});
  return [
    `Tessaro ${d.version}`,
    `Platform: ${d.platform}`,
    `Log folder: ${d.logFolder}`,
    "",
    ...d.lines,
  ].join("\n");
}
