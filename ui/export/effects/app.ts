// The export workflows bound to the application's core and store.

import { invoke } from "../../bridge";
import { appStore, callModel } from "../../store";
import { downloadEverything, type DownloadDeps } from "./downloadEverything";
import { findMissingMedia, runSaveSteps, type ExportCore, type SeriesDeps } from "./exportFiles";
import { generateThemesForExport } from "./themes";
import type { ExportChoices, SaveStep } from "../view/actions";
import type { Transcript } from "../../model/types";

export const exportCore: ExportCore = {
  writeText: (path, contents) => invoke("write_text_file", { path, contents }),
  writeBinary: (path, dataBase64) => invoke("write_binary_file_base64", { path, dataBase64 }),
  exists: (path) => invoke("check_file_exists", { path }),
  pickSave: (opts) => invoke("pick_save", { opts }),
  pickFolder: (opts) => invoke("pick_open", { opts }),
};

export const checkMedia = (transcripts: readonly Transcript[], offline: boolean) =>
  findMissingMedia(exportCore, transcripts, offline);

export const saveSeries = (steps: readonly SaveStep[], deps: Omit<SeriesDeps, "core">) =>
  runSaveSteps(steps, { ...deps, core: exportCore });

export const downloadAll = (
  choices: ExportChoices,
  deps: Omit<DownloadDeps, "core" | "updateExportFolder">,
) =>
  downloadEverything(choices, {
    ...deps,
    core: exportCore,
    updateExportFolder: (path) => appStore.getState().updateExportFolder(path),
  });

export const generateThemesHere = () => generateThemesForExport(appStore, { callModel });
