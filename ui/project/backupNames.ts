// Names of backup files beside a project file. Pure.

import type { BackupEntry, BackupReason } from "../model/types";

export const BACKUP_REASONS: readonly BackupReason[] = ["transcription", "narrative", "soundbites"];

const BACKUP_NAME =
  /^([\s\S]+)\.(\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2})\.(transcription|narrative|soundbites)\.tessaro\.bak$/;

export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** The folder of a path including its trailing "/" ("" when the path has no "/"). */
export function folderWithSlash(path: string): string {
  return path.slice(0, path.lastIndexOf("/") + 1);
}

/** The project file's name without a final ".tessaro" (the whole name when it has none). */
export function stemOf(projectFilePath: string): string {
  const name = fileNameOf(projectFilePath);
  return name.endsWith(".tessaro") ? name.slice(0, -".tessaro".length) : name;
}

/** UTC time as YYYY-MM-DDTHH-MM-SS. */
export function backupTimestamp(moment: Date): string {
  return moment.toISOString().slice(0, 19).replace(/:/g, "-");
}

export function backupPathFor(projectFilePath: string, moment: Date, reason: BackupReason): string {
  return `${folderWithSlash(projectFilePath)}${stemOf(projectFilePath)}.${backupTimestamp(moment)}.${reason}.tessaro.bak`;
}

export function defaultDisplayTime(isoUtc: string): string {
  return new Date(`${isoUtc}Z`).toLocaleString();
}

/** The entry for `path` when it names a backup of the project at `projectFilePath`, else null. */
export function recognizeBackup(
  path: string,
  projectFilePath: string,
  displayTime: (isoUtc: string) => string = defaultDisplayTime,
): BackupEntry | null {
  const match = BACKUP_NAME.exec(fileNameOf(path));
  if (!match) return null;
  const [, stem, stamp, reason] = match as unknown as [string, string, string, BackupReason];
  if (stem !== stemOf(projectFilePath)) return null;
  const [date, time] = stamp.split("T") as [string, string];
  const timestamp = `${date}T${time.replace(/-/g, ":")}`;
  return { path, timestamp, reason, displayTime: displayTime(timestamp) };
}

/** The recognised backups among directory entries, newest first. */
export function backupsAmong(entries: readonly string[], projectFilePath: string): BackupEntry[] {
  const found: BackupEntry[] = [];
  for (const entry of entries) {
    const backup = recognizeBackup(entry, projectFilePath);
    if (backup) found.push(backup);
  }
  return found.sort((a, b) => (a.timestamp < b.timestamp ? 1 : a.timestamp > b.timestamp ? -1 : 0));
}
