// The transcription queue's records and texts, apart from the workflow that drives it.

import { newId } from "../model/helpers";
import type { BatchEntry, BatchStatus } from "../model/types";

/** Containers whose audio the core extracts before the upload. */
export const VIDEO_EXTENSIONS = ["mp4", "mov", "mxf", "webm", "avi", "mkv"];

/** What the media dialog offers. */
export const MEDIA_EXTENSIONS = [
  "mp4",
  "mov",
  "wav",
  "mp3",
  "m4a",
  "aac",
  "flac",
  "ogg",
  "webm",
  "mxf",
];

/** The last path component (the whole path when it has no "/"). */
export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** Whether the text after the path's last ".", lower-cased, names a video container. */
export function isVideoPath(path: string): boolean {
  const dot = path.lastIndexOf(".");
  return dot >= 0 && VIDEO_EXTENSIONS.includes(path.slice(dot + 1).toLowerCase());
}

/** The progress text while the speech server on this machine works on a file. */
export const LOCAL_PROGRESS = "Transcribing on this machine…";

export function waitingEntries(paths: readonly string[], onThisMachine = false): BatchEntry[] {
  return paths.map((filePath) => ({
    id: newId(),
    filePath,
    fileName: fileNameOf(filePath),
    status: "waiting",
    ...(onThisMachine ? { onThisMachine } : {}),
  }));
}

/** "<i> of <n>: <text>" with i counted from 1. */
export function progressText(index: number, total: number, text: string): string {
  return `${index + 1} of ${total}: ${text}`;
}

const ERROR_TEXT_LENGTH = 60;

const STATUS_TEXTS: Record<Exclude<BatchStatus, "error">, string> = {
  waiting: "Waiting",
  extracting: "Extracting audio...",
  uploading: "Uploading...",
  transcribing: "Transcribing...",
  done: "Complete",
  cancelled: "Cancelled",
};

/** The text of a queue row. */
export function statusText(entry: Pick<BatchEntry, "status" | "error">): string {
  if (entry.status !== "error") return STATUS_TEXTS[entry.status];
  if (!entry.error) return "Failed";
  // Cut by characters, not UTF-16 units, so no half of a character is shown.
  return `Failed: ${Array.from(entry.error).slice(0, ERROR_TEXT_LENGTH).join("")}`;
}

/** Whether a failed row's text leaves part of its message out. */
export function isFailureCut(entry: Pick<BatchEntry, "status" | "error">): boolean {
  return entry.status === "error" && Array.from(entry.error ?? "").length > ERROR_TEXT_LENGTH;
}

export function isActive(status: BatchStatus): boolean {
  return status === "extracting" || status === "uploading" || status === "transcribing";
}

export function countDone(entries: readonly BatchEntry[]): number {
  return entries.filter((e) => e.status === "done").length;
}
