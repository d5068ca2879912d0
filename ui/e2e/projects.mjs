// Project records for the end-to-end tests to write before the app starts: a project file is
// plain JSON, so a test can hold any state without clicking through the views to make it.
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./harness.mjs";

/**
 * A folder under the sandbox's Documents, made if need be, by its real path: the app grants and
 * reports real paths, so a test compares against these.
 * @param {{home: string}} sandbox
 * @param {...string} names
 */
export function documentsFolder(sandbox, ...names) {
  const folder = join(realpathSync(join(sandbox.home, "Documents")), ...names);
  mkdirSync(folder, { recursive: true });
  return folder;
}

/** Writes `project` as the project file at `path`. @param {string} path @param {object} project */
export function writeProject(path, project) {
  writeFileSync(path, JSON.stringify(project, null, 2));
}

/** The project file at `path` as it is on disk now. @param {string} path */
export function readProject(path) {
  return JSON.parse(readFileSync(path, "utf8"));
}

/**
 * Waits until the project file at `path` holds what `check` looks for and returns what `check`
 * returned. The file is read afresh each time; one caught mid-write, or without the part `check`
 * reads, counts as not yet.
 * @template T
 * @param {string} path
 * @param {(project: any) => T} check
 * @param {string} what
 * @param {{timeoutMs?: number}} [options]
 * @returns {Promise<T>}
 */
export function fileHolds(path, check, what, options = {}) {
  return waitFor(
    () => {
      try {
        return check(readProject(path));
      } catch {
        return false;
      }
    },
    { ...options, what: `the project file to hold ${what}` },
  );
}

/**
 * A project with no material at `path`, exported beside it, with `fields` laid over it.
 * @param {string} path
 * @param {Record<string, unknown>} [fields]
 */
export function emptyProject(path, fields = {}) {
  return {
    id: "0b7f3f0e-3c1d-4a51-9a57-7d6f1d2c9e11",
    name: "Untitled",
    filePath: path,
    exportFolder: path.slice(0, path.lastIndexOf("/")),
    createdAt: "2026-12-01T09:00:00.000Z",
    updatedAt: "2026-12-01T09:00:00.000Z",
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    context: {
      description: "",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
    transcripts: [],
    narratives: [],
    currentNarrativeIndex: -1,
    ...fields,
  };
}
