// Project files on disk, through the core's file and registry commands.

import { invoke, readProjectTextNoted, type ReadNote, type ResultOf } from "../../bridge";
import { digestOfSegments, inSteps, nextTurn } from "../../bridge/transport";
import { errorText } from "../../model/errorText";
import { nowTimestamp } from "../../model/helpers";
import type { BackupEntry, BackupReason, Project } from "../../model/types";
import { backupPathFor, backupsAmong, folderWithSlash } from "../backupNames";
import { encodeProject, layoutOfText, warmSerialization, type FileLayout } from "../format";
import { countVersions, guardRefusal, isBlank, parseProject, type VersionCounts } from "../reading";
import { NOT_A_PROJECT_MESSAGE } from "../outsideOpens";
import { parseProjectInParts } from "../readingInParts";
import { SaveQueue } from "../saveQueue";
import { newestFirst, summaryFromAnswer, type ProjectSummary } from "../summary";
import { reasonToKeep, waitingProjectName, type WaitingProject } from "../unreadable";

const queue = new SaveQueue();

/*
 * What this page last wrote to each file, so the guard can tell its own file from a changed
 * one without reading and parsing a hundred megabytes on every save: by the core's stamp of the
 * file (size, times, identity) when it gives one, else by comparing the text read back.
 */
const lastWritten = new Map<
  string,
  { text: string; stamp: string | null; counts: VersionCounts }
>();

/*
 * The projects last opened from their files or written, by path, with the stamp the file had
 * before it was read: a file whose stamp is unchanged is not read and parsed again. Anything
 * that changes the file (this page or another program) changes the stamp.
 */
const listed = new Map<string, { stamp: string; project: Project; read?: ReadNote }>();

/**
 * The core's stamp of a file as it is now (`file_stamp`), or of the file the core's last write
 * of `path` put in place (`last_write_stamp`): after its own write the page takes the latter,
 * since another program may have written the file since and its text is not this page's. Null
 * when the core gives none; the file is then read as before.
 */
async function stampOf(
  path: string,
  which: "file_stamp" | "last_write_stamp" = "file_stamp",
): Promise<string | null> {
  try {
    return await invoke(which, { path });
  } catch {
    return null;
  }
}

/*
 * The layout of a file this page has read but not written yet, when its own text of the project
 * it read is the file's text byte for byte (the core's digest of the read says so): then even
 * the first save after opening sends only what changed. Worked out once per read, by the idle
 * warm-up after opening or by the first save, whichever asks first; the first save takes it.
 */
const layoutsAsRead = new Map<string, Promise<FileLayout | null>>();

function layoutAsRead(path: string): Promise<FileLayout | null> {
  const known = layoutsAsRead.get(path);
  if (known) return known;
  const entry = listed.get(path);
  const read = entry?.read;
  if (!entry || !read) return Promise.resolve(null);
  delete entry.read;
  const made = (async () => {
    await inSteps(warmSerialization(entry.project));
    const { layout, segments } = layoutOfText(entry.project, read.name);
    return (await digestOfSegments(segments)) === read.digest ? layout : null;
  })().catch(() => null);
  layoutsAsRead.set(path, made);
  return made;
}

async function takeLayoutAsRead(path: string): Promise<FileLayout | null> {
  const layout = await layoutAsRead(path);
  layoutsAsRead.delete(path);
  return layout;
}

/*
 * Where the pieces of each project file lie in it as this page last wrote it, under the core's
 * name of that write: the next save sends only the pieces that changed and names the ranges of
 * the rest, which the core copies from that file once it has checked that the file is still
 * exactly what it wrote.
 */
const layouts = new Map<string, FileLayout>();

/**
 * The project's file text, made in steps between the page's other work: after a change only
 * the changed pieces are written again, but the first save of a large project writes them all.
 */
async function encodeInSteps(project: Project) {
  await inSteps(warmSerialization(project));
  const path = project.filePath;
  const earlier = layouts.get(path) ?? (await takeLayoutAsRead(path));
  // Until this write is answered the file may hold either text: nothing is copied from it.
  layouts.delete(path);
  return encodeProject(project, earlier, (layout) => layouts.set(path, layout));
}

async function writeNow(project: Project): Promise<void> {
  const path = project.filePath;
  const contents = await encodeInSteps(project);
  listed.delete(path);
  layoutsAsRead.delete(path);
  await invoke("write_text_file", { path, contents });
  const stamp = await stampOf(path, "last_write_stamp");
  lastWritten.set(path, { text: contents.text, stamp, counts: countVersions(project) });
  // What was just written is what a read would give back.
  if (stamp !== null) listed.set(path, { stamp, project });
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

/**
 * The file's counts when it is unchanged since this page wrote it or opened it, without reading
 * it again.
 */
async function unchangedCounts(path: string): Promise<VersionCounts | null> {
  const written = lastWritten.get(path);
  const read = listed.get(path);
  if ((!written || written.stamp === null) && !read) return null;
  const stamp = await stampOf(path);
  if (stamp === null) return null;
  if (written && written.stamp === stamp) return written.counts;
  if (read && read.stamp === stamp) return countVersions(read.project);
  return null;
}

/**
 * Soundbite versions the user removed on purpose (with a transcript) since the last write of
 * each file. The guard lets the file lose exactly these; anything beyond them is still refused.
 */
const removedOnPurpose = new Map<string, number>();

/**
 * Tells the guard that `count` soundbite versions left the project at `filePath` on purpose
 * (a negative count: that many were put back by "Undo").
 */
export function noteRemovedSoundbiteVersions(filePath: string, count: number): void {
  const allowed = Math.max(0, (removedOnPurpose.get(filePath) ?? 0) + count);
  if (allowed > 0) removedOnPurpose.set(filePath, allowed);
  else removedOnPurpose.delete(filePath);
}

async function guardedSave(project: Project): Promise<boolean> {
  let disk: VersionCounts | null = await unchangedCounts(project.filePath);
  if (!disk) {
    try {
      const text = await invoke("read_text_file", { path: project.filePath });
      if (!isBlank(text)) disk = countsOnDisk(project.filePath, text);
    } catch {
      // A file that does not exist yet or cannot be parsed holds nothing to protect.
      disk = null;
    }
  }
  const allowed = removedOnPurpose.get(project.filePath) ?? 0;
  if (disk) {
    const memory = countVersions(project);
    const refusal = guardRefusal(
      { ...memory, soundbiteVersions: memory.soundbiteVersions + allowed },
      disk,
    );
    if (refusal) {
      console.warn(refusal);
      return false;
    }
  }
  await writeNow(project);
  // The file now holds what memory holds: earlier removals are no longer an excuse.
  if (allowed > 0) noteRemovedSoundbiteVersions(project.filePath, -allowed);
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

export async function loadRegisteredProjects(): Promise<ProjectSummary[]> {
  return (await loadRegisteredProjectsNoting()).projects;
}

/** The registered projects, and why each file that could not be read was not listed. */
export interface RegisteredProjects {
  projects: ProjectSummary[];
  /** The message of each unreadable file's failure (the core's), by path. */
  unreadable: ReadonlyMap<string, string>;
  /** The unreadable files that stay registered, since they may be read later, in list order. */
  waiting: WaitingProject[];
}

/** Whether the drive a path lies on is plugged in; an older core's silence counts as yes. */
async function driveConnected(path: string): Promise<boolean> {
  try {
    return await invoke("volume_connected", { path });
  } catch {
    return true;
  }
}

type SummaryOutcome = { answer: ResultOf<"project_summary"> } | { error: unknown };

/**
 * The list from the core's summaries of the files (kept by the core while a file is unchanged),
 * so no project file is read into the page to show it. The files are summarized side by side.
 */
export async function loadRegisteredProjectsNoting(): Promise<RegisteredProjects> {
  let paths: string[];
  try {
    paths = await invoke("registry_list");
  } catch {
    return { projects: [], unreadable: new Map(), waiting: [] };
  }
  const outcomes = await Promise.all(
    paths.map((path): Promise<SummaryOutcome> =>
      invoke("project_summary", { path }).then(
        (answer) => ({ answer }),
        (error: unknown) => ({ error }),
      ),
    ),
  );
  const projects: ProjectSummary[] = [];
  const unreadable = new Map<string, string>();
  const dropped: string[] = [];
  const waiting: WaitingProject[] = [];
  for (const [index, path] of paths.entries()) {
    const outcome = outcomes[index]!;
    if ("error" in outcome) {
      // Refused by the read, or read and found to hold no project (which never passes).
      const message = errorText(outcome.error, "The project file could not be read");
      unreadable.set(path, message);
      const reason = reasonToKeep(message, await driveConnected(path));
      if (reason === null) dropped.push(path);
      else waiting.push({ path, name: waitingProjectName(path), reason });
      continue;
    }
    // A blank file is passed over and stays registered.
    if (outcome.answer !== null) projects.push(summaryFromAnswer(outcome.answer, path));
  }
  for (const path of dropped) {
    try {
      await invoke("registry_remove", { path });
    } catch {
      // The file stays listed; the next load tries again.
    }
  }
  return { projects: newestFirst(projects), unreadable, waiting };
}

/**
 * The project in a listed file, to open it: read and parsed, unless the file is unchanged since
 * this page read or wrote it. Throws the reader's message when it cannot be read or parsed.
 */
export async function openProjectFile(path: string): Promise<Project> {
  // Taken before the read: a change made while reading leaves a stamp that differs next time.
  const stamp = await stampOf(path);
  const known = listed.get(path);
  if (stamp !== null && known?.stamp === stamp) return known.project;
  listed.delete(path);
  layoutsAsRead.delete(path);
  const readAt = performance.now();
  const { text, note } = await readProjectTextNoted(path);
  const parseAt = performance.now();
  // For the profile of opening a large project (bench/projects).
  performance.measure("project file read", { start: readAt, end: parseAt });
  let project: Project;
  if (typeof text === "string") {
    if (isBlank(text)) throw new Error(NOT_A_PROJECT_MESSAGE);
    project = parseProject(text, path);
  } else {
    // Outlined by the core: an object, never blank.
    project = await parseProjectInParts(text, path);
  }
  performance.measure("project file parse", { start: parseAt });
  if (stamp !== null) listed.set(path, { stamp, project, ...(note ? { read: note } : {}) });
  return project;
}

export async function registerProject(path: string): Promise<void> {
  await invoke("registry_add", { path });
}

/** Takes a project off the recent list and leaves its file where it is. */
export async function forgetProjectFile(path: string): Promise<void> {
  await invoke("registry_remove", { path });
  lastWritten.delete(path);
  listed.delete(path);
  layoutsAsRead.delete(path);
}

export async function deleteProjectFile(path: string): Promise<void> {
  // The text last written there is only kept to guard the next save of that file.
  lastWritten.delete(path);
  listed.delete(path);
  layoutsAsRead.delete(path);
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

/**
 * The stamp the project's file has while it holds exactly this project as this page wrote or
 * read it, or null when it may hold anything else.
 */
async function stampHolding(project: Project): Promise<string | null> {
  const path = project.filePath;
  const written = lastWritten.get(path);
  const read = listed.get(path);
  let known: string | null = null;
  if (read && read.project === project) known = read.stamp;
  else if (written && written.stamp !== null) {
    await inSteps(warmSerialization(project));
    if (encodeProject(project).text === written.text) known = written.stamp;
  }
  if (known === null) return null;
  return (await stampOf(path)) === known ? known : null;
}

/**
 * Has the core copy the project file to `to` when it holds exactly `project`, so a large
 * project's text is not sent again; false when it must be sent. Runs in the file's save lane:
 * no write of the file is under way while it is judged and copied.
 */
function copiedFromFile(project: Project, to: string): Promise<boolean> {
  return queue.schedule(project.filePath, async () => {
    const stamp = await stampHolding(project);
    if (stamp === null) return false;
    try {
      await invoke("copy_project_file", { from: project.filePath, to, stamp });
      return true;
    } catch (error) {
      // Changed on disk meanwhile, or a core without the command: the text is sent instead.
      console.warn("[backup] copying the project file failed:", errorText(error, "unknown"));
      return false;
    }
  });
}

export async function createBackup(project: Project, reason: BackupReason): Promise<void> {
  const path = backupPathFor(project.filePath, new Date(), reason);
  if (!(await copiedFromFile(project, path))) {
    // Whole: a backup is no earlier write of its own path that pieces could be copied from.
    await inSteps(warmSerialization(project));
    await invoke("write_text_file", { path, contents: encodeProject(project) });
  }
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

/** `steps`, stopping early once `stopped` says so. */
function* until(steps: Iterator<unknown>, stopped: () => boolean): Generator<void, void, void> {
  while (!stopped() && !steps.next().done) yield;
}

/**
 * Prepares the save text of a project in small steps between other work, so the first save
 * after opening a large project is as quick as the ones after it. Returns a cancel function.
 */
export function warmSaveCache(project: Project): () => void {
  let cancelled = false;
  void (async () => {
    // Not in the change that asked for it: that is the store's, and a page turn may be drawn.
    await nextTurn();
    await inSteps(until(warmSerialization(project), () => cancelled));
    // Then where the pieces lie in the file as it was read, for the first save.
    if (!cancelled) await layoutAsRead(project.filePath);
  })()
    // A step that fails leaves the work to the first save, which reports what goes wrong.
    .catch(() => undefined);
  return () => {
    cancelled = true;
  };
}
