// How download progress reads in the update dialog. Pure.

import type { DownloadProgress } from "../model/types";

export function megabytes(bytes: number): string {
  return (bytes / 1024 / 1024).toFixed(1);
}

export function percentOf({ downloaded, total }: DownloadProgress): number {
  return total > 0 ? Math.round((downloaded / total) * 100) : 0;
}

export function progressText(progress: DownloadProgress): string {
  return `${megabytes(progress.downloaded)} / ${megabytes(progress.total)} MB (${percentOf(progress)}%)`;
}
