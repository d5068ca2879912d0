// The transcription queue: picked media files, one after the other, through extraction and
// upload, a transcription job polled until it ends, and into the current project.

import { hasLocalSpeech, isKeptOnThisMachine } from "../../model/localOnly";
import type { StoreApi } from "zustand/vanilla";
import { errorText } from "../../model/errorText";
import type { BatchEntry, BatchStatus, Project, Transcript } from "../../model/types";
import type { AppStore } from "../../store/appStore";
import { convertLocalTranscript } from "../localTranscript";
import {
  LOCAL_PROGRESS,
  MEDIA_EXTENSIONS,
  isVideoPath,
  progressText,
  waitingEntries,
} from "../queue";
import { convertServiceTranscript } from "../serviceTranscript";
import { pickedPaths, type CoreCall, type Sleep } from "./core";
import { probeMedia } from "./mediaFacts";

export const POLL_INTERVAL_MS = 3000;

export const MEDIA_DIALOG = {
  title: "Select audio or video files",
  multiple: true,
  readOnly: true,
  filters: [{ name: "Media", extensions: MEDIA_EXTENSIONS }],
};

/**
 * The cancel request of the running batch. It lives outside any view, so "Cancel All" pressed
 * in a later showing of the transcripts view still reaches the batch that is running.
 */
export class BatchControl {
  private run: { cancelRequested: boolean } | null = null;

  begin(): { cancelRequested: boolean } {
    this.run = { cancelRequested: false };
    return this.run;
  }

  end(run: { cancelRequested: boolean }): void {
    run.cancelRequested = false;
    if (this.run === run) this.run = null;
  }

  /** Asks the running batch, if any, to stop after its current step. */
  requestCancel(): void {
    if (this.run) this.run.cancelRequested = true;
  }
}

/** The application's one batch control. */
export const transcriptionControl = new BatchControl();

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function jobFailure(error: unknown): string {
  return typeof error === "string" && error !== ""
    ? `Transcription failed: ${error}`
    : "Transcription failed";
}

/**
 * Starts a transcription job on an uploaded file and polls it every 3 seconds until it is
 * completed (its service object is returned) or failed (thrown). There is no limit on time.
 */
export async function pollTranscription(
  core: CoreCall,
  uploadUrl: string,
  onProgress: (text: string) => void,
  sleep: Sleep,
): Promise<Record<string, unknown>> {
  onProgress("Starting transcription...");
  const transcriptId = await core("assemblyai_start_transcription", { uploadUrl });
  for (;;) {
    const job: unknown = await core("assemblyai_poll_transcription", { transcriptId });
    const status = isRecord(job) ? job.status : undefined;
    if (isRecord(job) && status === "completed") {
      onProgress("Transcription complete!");
      return job;
    }
    if (isRecord(job) && status === "error") throw new Error(jobFailure(job.error));
    onProgress(status === "processing" ? "Processing audio..." : "Queued, waiting...");
    await sleep(POLL_INTERVAL_MS);
  }
}

export interface BatchDeps {
  store: StoreApi<AppStore>;
  core: CoreCall;
  sleep: Sleep;
  control: BatchControl;
  /** Takes the "transcription" backup of the project; its failure is ignored. */
  backup(project: Project): Promise<void>;
}

/**
 * "missing-key": the caller shows the alert that asks for the speech-service key; "kept-local":
 * the project is kept on this machine, so the cloud speech service is refused for it;
 * "no-local-server": no speech server on this machine is set up.
 */
export type BatchOutcome =
  "missing-key" | "kept-local" | "no-local-server" | "busy" | "no-files" | "finished";

/** Where the files go: the cloud speech service, or the speech server on this machine. */
export type TranscriptionPlace = "cloud" | "this-machine";

function refusalOf(state: AppStore, place: TranscriptionPlace): BatchOutcome | null {
  if (place === "this-machine") {
    return hasLocalSpeech(state.localServices) ? null : "no-local-server";
  }
  if (isKeptOnThisMachine(state.currentProject())) return "kept-local";
  if (!state.apiKeyStatus.assemblyai) return "missing-key";
  return null;
}

export async function runTranscriptionBatch(
  deps: BatchDeps,
  place: TranscriptionPlace = "cloud",
): Promise<BatchOutcome> {
  const { store, core } = deps;
  const get = () => store.getState();
  const refusal = refusalOf(get(), place);
  if (refusal) return refusal;
  if (get().isTranscribing) return "busy";
  const projectId = get().currentProjectId;
  if (projectId === null) return "no-files";

  const paths = pickedPaths(await core("pick_open", { opts: MEDIA_DIALOG }));
  if (paths.length === 0) return "no-files";
  // The dialog may have stayed open while another batch started or the project changed.
  if (get().isTranscribing || get().currentProjectId !== projectId) return "busy";

  const entries = waitingEntries(paths, place === "this-machine");
  get().setBatchQueue(entries);
  await runEntries(deps, entries, projectId);
  return "finished";
}

/**
 * "Retry" of one failed row: that file alone goes through the service again, in its place in
 * the queue, while the other rows keep what they show.
 */
export async function retryBatchEntry(deps: BatchDeps, entryId: string): Promise<BatchOutcome> {
  const get = () => deps.store.getState();
  const entry = get().batchQueue.find((e) => e.id === entryId);
  const refusal = refusalOf(get(), entry?.onThisMachine ? "this-machine" : "cloud");
  if (refusal) return refusal;
  if (get().isTranscribing) return "busy";
  const projectId = get().currentProjectId;
  if (projectId === null || entry?.status !== "error") return "no-files";
  const { id, filePath, fileName, onThisMachine } = entry;
  const waiting: BatchEntry = {
    id,
    filePath,
    fileName,
    status: "waiting",
    ...(onThisMachine ? { onThisMachine } : {}),
  };
  get().setBatchQueue(get().batchQueue.map((e) => (e.id === entryId ? waiting : e)));
  await runEntries(deps, [waiting], projectId);
  return "finished";
}

async function runEntries(deps: BatchDeps, entries: BatchEntry[], projectId: string) {
  const get = () => deps.store.getState();
  get().setIsTranscribing(true);
  const run = deps.control.begin();
  try {
    await processEntries(deps, entries, projectId, run);
  } finally {
    deps.control.end(run);
    get().setIsTranscribing(false);
    get().setTranscriptionProgress("");
  }
  const project = get().currentProject();
  if (project && project.id === projectId) deps.backup(project).catch(() => undefined);
}

async function processEntries(
  { store, core, sleep }: BatchDeps,
  entries: BatchEntry[],
  projectId: string,
  run: { cancelRequested: boolean },
): Promise<void> {
  const get = () => store.getState();
  const statusOf = (id: string) => get().batchQueue.find((e) => e.id === id)?.status;
  const set = (id: string, status: BatchStatus, error?: string) =>
    get().updateBatchEntry(id, error === undefined ? { status } : { status, error });
  // Opening another project empties the queue; the batch then ends without adding anything.
  const lost = (id: string) => get().currentProjectId !== projectId || statusOf(id) === undefined;
  // Counted in the whole queue, so a retried row reads as the place it holds.
  const place = (id: string) => {
    const queue = get().batchQueue;
    return [
      Math.max(
        0,
        queue.findIndex((e) => e.id === id),
      ),
      queue.length,
    ] as const;
  };

  for (let i = 0; i < entries.length; i++) {
    const entry = entries[i] as BatchEntry;
    if (lost(entry.id)) return;
    if (run.cancelRequested) {
      for (const later of entries.slice(i)) {
        if (statusOf(later.id) === "waiting") set(later.id, "cancelled");
      }
      return;
    }
    if (statusOf(entry.id) === "cancelled") continue;
    const progress = (text: string) => {
      // "Cancel All" empties the line at once; a job still polled after it goes on saying where
      // it is, since it ends only when the service answers.
      if (!lost(entry.id)) get().setTranscriptionProgress(progressText(...place(entry.id), text));
    };
    try {
      // Probed while the sound goes out: the facts cost the batch no time of their own.
      const facts = probeMedia(core, entry.filePath);
      const step = { core, sleep, progress, set: (status: BatchStatus) => set(entry.id, status) };
      const made = entry.onThisMachine
        ? await transcribeHere(step, entry)
        : await transcribeInTheCloud(step, entry, () => lost(entry.id) || run.cancelRequested);
      if (lost(entry.id)) return;
      if (made === null || run.cancelRequested) {
        set(entry.id, "cancelled");
        continue;
      }
      const transcript = made;
      const mediaFacts = await facts;
      if (lost(entry.id)) return;
      get().addTranscript(mediaFacts ? { ...transcript, mediaFacts } : transcript);
      set(entry.id, "done");
    } catch (error) {
      if (lost(entry.id)) return;
      if (run.cancelRequested) set(entry.id, "cancelled");
      else set(entry.id, "error", errorText(error, "Unknown error"));
    }
  }
}

interface Step {
  core: CoreCall;
  sleep: Sleep;
  progress(text: string): void;
  set(status: BatchStatus): void;
}

/** Upload, then the job polled; null when the batch was stopped between the two. */
async function transcribeInTheCloud(
  { core, sleep, progress, set }: Step,
  entry: BatchEntry,
  stopped: () => boolean,
): Promise<Transcript | null> {
  const video = isVideoPath(entry.filePath);
  set(video ? "extracting" : "uploading");
  progress(video ? "Extracting audio..." : "Uploading...");
  const uploadUrl = await core("extract_and_upload", { filePath: entry.filePath });
  if (stopped()) return null;
  set("transcribing");
  const job = await pollTranscription(core, uploadUrl, progress, sleep);
  return convertServiceTranscript(job, entry.fileName, entry.filePath);
}

/**
 * One request does it all: the core extracts the sound, sends it and waits for the server,
 * which says nothing until it has finished.
 */
async function transcribeHere({ core, progress, set }: Step, entry: BatchEntry) {
  set("transcribing");
  progress(LOCAL_PROGRESS);
  const answer = await core("transcribe_on_this_machine", { filePath: entry.filePath });
  return convertLocalTranscript(answer, entry.fileName, entry.filePath);
}
