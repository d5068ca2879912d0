// Project files on disk, through the core's file and registry commands.

import { invoke } from "../../bridge";
import { nowTimestamp } from "../../model/helpers";
import type { BackupEntry, BackupReason, Project } from "../../model/types";
import { backupPathFor, backupsAmong, folderWithSlash } from "../backupNames";
import {
  countVersions,
  encodeProject,
  guardRefusal,
  isBlank,
  parseProject,
  warmSerialization,
  type VersionCounts,
} from "../format";
import { SaveQueue } from "../saveQueue";

const queue = new SaveQueue();

/*
 * What this page last wrote to each file, so the guard can tell its own file from a changed
 * one by comparing text instead of parsing a file of a hundred megabytes on every save.
 */
const lastWritten = new Map<string, { text: string; counts: VersionCounts }>();

async function writeNow(project: Project): Promise<void> {
  const contents = encodeProject(project);
  await invoke("write_text_file", { path: project.filePath, contents });
  lastWritten.set(project.filePath, { text: contents.text, counts: countVersions(project) });
}

/** Writes the project file as it is, after any save of the same file already started. */
export function writeProject(project: Project): Promise<void> {
  return queue.schedule(project.filePath, () => writeNow(project));
}

function countsOnDisk(path: string, text: string): VersionCounts {
  const known = lastWritten.get(path);
  if (known && known.text === text) return known.counts;
  return countVersions(JSON.parse(text) as unknown);
}

async function guardedSave(project: Project): Promise<boolean> {
  let disk: VersionCounts | null = null;
  try {
    const text = await invoke("read_text_file", { path: project.filePath });
    if (!isBlank(text)) disk = countsOnDisk(project.filePath, text);
  } catch {
    // A file that does not exist yet or cannot be parsed holds nothing to protect.
    disk = null;
  }
  if (disk) {
    const refusal = guardRefusal(countVersions(project), disk);
    if (refusal) {
      console.warn(refusal);
      return false;
    }
  }
  await writeNow(project);
  return true;
}

/**
 * The save used after every change: refuses to replace a file that holds more narratives or
 * soundbite versions than memory. Saves of one file run one at a time; saves requested while
 * one runs collapse into one save of the latest state.
 */
export function saveProjectSafely(project: Project): Promise<boolean> {
  return queue.schedule(project.filePath, () => guardedSave(project), true);
}

export async function loadRegisteredProjects(): Promise<Project[]> {
  let paths: string[];
  try {
    paths = await invoke("registry_list");
  } catch {
    return [];
  }
  const projects: Project[] = [];
  const unreadable: string[] = [];
  for (const path of paths) {
    try {
      const text = await invoke("read_text_file", { path });
      if (isBlank(text)) continue;
      projects.push(parseProject(text, path));
    } catch {
      unreadable.push(path);
    }
  }
  for (const path of unreadable) {
    try {
      await invoke("registry_remove", { path });
    } catch {
      // The file stays listed; the next load tries again.
    }
  }
  return projects
    .map((project) => ({ project, at: Date.parse(project.updatedAt) }))
    .sort((a, b) => b.at - a.at)
    .map(({ project }) => project);
}

export async function registerProject(path: string): Promise<void> {
  await invoke("registry_add", { path });
}

export async function deleteProjectFile(path: string): Promise<void> {
  // The text last written there is only kept to guard the next save of that file.
  lastWritten.delete(path);
  try {
    await invoke("delete_file", { path });
  } catch {
    // Already gone or not deletable: it still leaves the recent list.
  }
  await invoke("registry_remove", { path });
}

export async function listBackups(projectFilePath: string): Promise<BackupEntry[]> {
  let entries: string[];
  try {
    entries = await invoke("list_directory", { path: folderWithSlash(projectFilePath) });
  } catch {
    return [];
  }
  return backupsAmong(entries, projectFilePath);
}

export const MAX_BACKUPS = 3;

export async function createBackup(project: Project, reason: BackupReason): Promise<void> {
  const path = backupPathFor(project.filePath, new Date(), reason);
  await invoke("write_text_file", { path, contents: encodeProject(project) });
  const backups = await listBackups(project.filePath);
  for (const old of backups.slice(MAX_BACKUPS)) {
    try {
      await invoke("delete_file", { path: old.path });
    } catch {
      // A backup that cannot be removed only costs disk space.
    }
  }
}

/** Replaces the project file with a backup, without the guard: the backup may hold less. */
export async function restoreBackup(backupPath: string, projectFilePath: string): Promise<Project> {
  const text = await invoke("read_text_file", { path: backupPath });
  const parsed = parseProject(text, projectFilePath);
  const restored: Project = { ...parsed, filePath: projectFilePath, updatedAt: nowTimestamp() };
  await writeProject(restored);
  return restored;
}

/**
 * Prepares the save text of a project in small steps between other work, so the first save
 * after opening a large project is as quick as the ones after it. Returns a cancel function.
 */
export function warmSaveCache(project: Project): () => void {
  const steps = warmSerialization(project);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    if (steps.next().done) return;
    timer = setTimeout(step, 0);
  };
  timer = setTimeout(step, 0);
  return () => clearTimeout(timer);
}
