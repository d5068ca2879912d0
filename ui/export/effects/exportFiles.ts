// Writing export files through the core: one file with its failure shown or collected, the
// media check before a rough-cut timeline, and a button's series of save dialogs.

import { errorText } from "../../model/errorText";
import type { Resolution, Transcript } from "../../model/types";
import { buildInSlices, type FileFilter, type SaveStep } from "../view/actions";
import type { WriteFailure } from "../view/everything";
import { nextTurn } from "../../model/pageTurn";
import { makeSlates, type CanvasFactory } from "./slates";

/** The core commands the exports use; each rejects with the core's message. */
export interface ExportCore {
  writeText(path: string, contents: string): Promise<unknown>;
  writeBinary(path: string, dataBase64: string): Promise<unknown>;
  exists(path: string): Promise<boolean>;
  pickSave(opts: {
    title?: string;
    defaultPath: string;
    filters: FileFilter[];
  }): Promise<string | null>;
  pickFolder(opts: {
    directory: true;
    title: string;
    defaultPath?: string;
  }): Promise<string | string[] | null>;
  createCanvas?: CanvasFactory;
}

/** What the view shows in its alert. */
export type ExportAlert =
  | { kind: "write"; path: string; message: string }
  | { kind: "message"; title: string; message: string }
  | { kind: "summary"; written: number; failures: WriteFailure[] };

/**
 * Writes one file. A failure is added to `failures` when a list is given, else shown as the
 * "Export failed" alert; it is logged in both cases. True when the file was written.
 */
export async function writeExportFile(
  core: Pick<ExportCore, "writeText">,
  path: string,
  text: string,
  failures: WriteFailure[] | undefined,
  onAlert: (alert: ExportAlert) => void,
): Promise<boolean> {
  try {
    await core.writeText(path, text);
    return true;
  } catch (error) {
    const message = errorText(error, "Unknown error");
    console.error("[export]", path, error);
    if (failures) failures.push({ path, message });
    else onAlert({ kind: "write", path, message });
    return false;
  }
}

/**
 * The media files of the transcripts that are not on disk; none are checked with the offline
 * option on. A failing question counts as present: the check must not block an export that
 * would work.
 */
export async function findMissingMedia(
  core: Pick<ExportCore, "exists">,
  transcripts: readonly Transcript[],
  offline: boolean,
): Promise<string[]> {
  if (offline) return [];
  const missing: string[] = [];
  for (const transcript of transcripts) {
    const path = transcript.mediaFilePath;
    if (!path || missing.includes(path)) continue;
    const present = await core.exists(path).catch(() => true);
    if (!present) missing.push(path);
  }
  return missing;
}

export interface SeriesDeps {
  core: ExportCore;
  resolution: Resolution;
  onAlert(alert: ExportAlert): void;
  onExported(path: string): void;
  /** Told while title slates are drawn and written. */
  onSlates?(drawing: boolean): void;
}

export type SeriesOutcome = "done" | "cancelled" | "failed";

/**
 * Asks for each file's path in turn and writes it. A cancelled dialog ends the series; so does a
 * failure, whose alert is then open.
 */
export async function runSaveSteps(
  steps: readonly SaveStep[],
  deps: SeriesDeps,
): Promise<SeriesOutcome> {
  for (const step of steps) {
    let path: string | null;
    try {
      path = await deps.core.pickSave({
        ...(step.title === undefined ? {} : { title: step.title }),
        defaultPath: step.defaultPath,
        filters: step.filters,
      });
    } catch (error) {
      deps.onAlert({
        kind: "message",
        title: "Export failed",
        message: errorText(error, "Unknown error"),
      });
      return "failed";
    }
    if (path === null) return "cancelled";
    let text: string;
    try {
      let slatePaths: ReadonlyMap<string, string> | undefined;
      const slates = step.file.slates;
      if (slates) {
        deps.onSlates?.(true);
        try {
          slatePaths = await makeSlates(slates.names, slates.folder, deps.resolution, deps.core);
        } finally {
          deps.onSlates?.(false);
        }
      }
      text = await buildInSlices(step.file, slatePaths, nextTurn);
    } catch (error) {
      console.error("[export]", path, error);
      deps.onAlert({
        kind: "message",
        title: "Export failed",
        message: errorText(error, "Unknown error"),
      });
      return "failed";
    }
    if (!(await writeExportFile(deps.core, path, text, undefined, deps.onAlert))) return "failed";
    deps.onExported(path);
  }
  return "done";
}
