// The transcription workflows wired to the application's store, core and backups.

import { invoke } from "../../bridge";
import { createBackup } from "../../project/effects/files";
import { appStore } from "../../store";
import { realSleep, type CoreCall } from "./core";
import {
  retryBatchEntry,
  runTranscriptionBatch,
  transcriptionControl,
  type BatchDeps,
  type TranscriptionPlace,
} from "./batch";
import {
  downloadTranscriptText,
  importSrtTranscript,
  importTextTranscript,
  linkTranscriptMedia,
} from "./imports";
import { probeUnprobedMedia } from "./mediaFacts";

const core: CoreCall = invoke;

const batchDeps: BatchDeps = {
  store: appStore,
  core,
  sleep: realSleep,
  control: transcriptionControl,
  backup: (project) => createBackup(project, "transcription"),
};

export const startBatch = (place: TranscriptionPlace = "cloud") =>
  runTranscriptionBatch(batchDeps, place);
export const retryFile = (entryId: string) => retryBatchEntry(batchDeps, entryId);

/**
 * Cancel All: the running batch stops after its current step; the progress line empties now. A
 * file at the speech server on this machine is given up at once, since that step may last hours.
 */
export function cancelBatch(): void {
  transcriptionControl.requestCancel();
  appStore.getState().setTranscriptionProgress("");
  const runsHere = appStore.getState().batchQueue.some((e) => e.onThisMachine);
  if (runsHere) {
    invoke("cancel_transcription_on_this_machine").catch((error: unknown) =>
      console.error("[transcription]", error),
    );
  }
}

export const importSrt = () => importSrtTranscript({ store: appStore, core });
export const importText = () => importTextTranscript({ store: appStore, core });
export const linkMedia = (transcriptId: string) =>
  linkTranscriptMedia({ store: appStore, core }, transcriptId);
export const downloadText = (transcriptId: string) =>
  downloadTranscriptText({ store: appStore, core }, transcriptId);

/** Probes, once, the media of transcripts that have no facts yet (before an export). */
export const probeProjectMedia = () => probeUnprobedMedia(appStore, core);
