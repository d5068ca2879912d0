// "Download Everything": every output of the project written into its export folder, one file
// after the other, with the write failures collected into one report.

import { errorText } from "../../model/errorText";
import type { Resolution } from "../../model/types";
import { buildInSlices, inFolder, type ExportChoices } from "../view/actions";
import { doneText, everythingPlan, isAccessDenied, type WriteFailure } from "../view/everything";
import { writeExportFile, type ExportAlert, type ExportCore } from "./exportFiles";
import { nextTurn } from "../../model/pageTurn";
import { makeSlates } from "./slates";

export const CHOOSE_FOLDER_TITLE = "Choose export folder";
export const NO_FOLDER_TEXT =
  "Nothing exported: the export folder cannot be written and no other folder was chosen.";

export interface DownloadDeps {
  core: ExportCore;
  resolution: Resolution;
  setProgress(text: string): void;
  /** Remembers the folder the user chose in the project. */
  updateExportFolder(path: string): void;
  onExported(path: string): void;
  onAlert(alert: ExportAlert): void;
  /** Lets the page draw and take input between files and between slices of a long one. */
  pause?(): Promise<void>;
}

function singlePath(answer: string | string[] | null): string | null {
  if (typeof answer === "string") return answer;
  if (Array.isArray(answer) && answer.length === 1) return answer[0] ?? null;
  return null;
}

async function askForFolder(core: ExportCore, start?: string): Promise<string | null> {
  const answer = await core.pickFolder({
    directory: true,
    title: CHOOSE_FOLDER_TITLE,
    ...(start ? { defaultPath: start } : {}),
  });
  return singlePath(answer);
}

/** The export folder when it exists; a failing question counts as missing. */
async function usableFolder(core: ExportCore, folder: string): Promise<boolean> {
  if (folder === "") return false;
  return core.exists(folder).then(
    (exists) => exists === true,
    () => false,
  );
}

class FolderRefused extends Error {}

/** Writes every file of the plan into `folder`; throws FolderRefused when asked to. */
async function writeAll(
  choices: ExportChoices,
  folder: string,
  deps: DownloadDeps,
  failures: WriteFailure[],
  stopIfRefused: boolean,
  tally: { written: number },
): Promise<void> {
  const pause = deps.pause ?? nextTurn;
  let first = true;
  for (const group of everythingPlan(choices, folder)) {
    deps.setProgress(group.progress);
    for (const file of group.files) {
      await pause();
      const slatePaths = file.slates
        ? await makeSlates(file.slates.names, file.slates.folder, deps.resolution, deps.core)
        : undefined;
      const path = inFolder(folder, file.fileName);
      const before = failures.length;
      const text = await buildInSlices(file, slatePaths, pause);
      const ok = await writeExportFile(deps.core, path, text, failures, () => {});
      // The grant rules refuse new files directly in a folder that was only listed (the folder
      // of a new project's file): then every file would fail the same way.
      const refusal = failures[before];
      if (first && stopIfRefused && refusal && isAccessDenied(refusal.message)) {
        failures.length = before;
        throw new FolderRefused();
      }
      first = false;
      if (ok) {
        tally.written++;
        deps.onExported(path);
      }
    }
  }
}

export type DownloadOutcome =
  | { status: "cancelled" }
  | { status: "done"; written: number; failures: WriteFailure[] }
  | { status: "error"; message: string; written: number; failures: WriteFailure[] };

export async function downloadEverything(
  choices: ExportChoices,
  deps: DownloadDeps,
): Promise<DownloadOutcome> {
  const { core } = deps;
  deps.setProgress("");
  let folder = choices.project.exportFolder;
  let asked = false;
  if (!(await usableFolder(core, folder))) {
    const chosen = await askForFolder(core, folder || undefined).catch(() => null);
    if (chosen === null) return { status: "cancelled" };
    folder = chosen;
    asked = true;
    deps.updateExportFolder(folder);
  }

  const failures: WriteFailure[] = [];
  const tally = { written: 0 };
  try {
    try {
      await writeAll(choices, folder, deps, failures, !asked, tally);
    } catch (error) {
      if (!(error instanceof FolderRefused)) throw error;
      const chosen = await askForFolder(core, folder);
      if (chosen === null) {
        deps.setProgress(NO_FOLDER_TEXT);
        return { status: "cancelled" };
      }
      folder = chosen;
      deps.updateExportFolder(folder);
      await writeAll(choices, folder, deps, failures, false, tally);
    }
  } catch (error) {
    const message = errorText(error, "Unknown error");
    console.error("[export]", error);
    const { written } = tally;
    deps.setProgress(`Error: ${message}`);
    if (failures.length > 0) deps.onAlert({ kind: "summary", written, failures });
    return { status: "error", message, written, failures };
  }
  const { written } = tally;
  deps.setProgress(doneText(written, failures.length));
  if (failures.length > 0) deps.onAlert({ kind: "summary", written, failures });
  return { status: "done", written, failures };
}
