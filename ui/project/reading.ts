// Reading a project file back: parsing, completing what older or hand-edited files lack, and
// the counts the save guard compares with memory. Pure: no core calls here.

import { defaultSettings, emptyContext, folderOf, newId } from "../model/helpers";
import type { Project } from "../model/types";

export function isBlank(text: string): boolean {
  return text.trim() === "";
}

type Loose = Record<string, unknown>;

function isRecord(value: unknown): value is Loose {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isValidInstant(value: unknown): value is string {
  return typeof value === "string" && !Number.isNaN(Date.parse(value));
}

/** Adds the listed defaults for missing or mistyped keys; returns the same object when none is. */
function complete<T extends Loose>(
  record: T,
  checks: [key: string, ok: (v: unknown) => boolean, fallback: () => unknown][],
): T {
  let out: Loose | null = null;
  for (const [key, ok, fallback] of checks) {
    if (!ok(record[key])) {
      out ??= { ...record };
      out[key] = fallback();
    }
  }
  return (out ?? record) as T;
}

const isString = (v: unknown) => typeof v === "string";
const isNumber = (v: unknown) => typeof v === "number" && Number.isFinite(v);
const isInteger = (v: unknown) => Number.isInteger(v);
const isArrayOf = (v: unknown) => Array.isArray(v);

function mapIfChanged<T>(items: T[], fn: (item: T) => T): T[] {
  let out: T[] | null = null;
  items.forEach((item, i) => {
    const next = fn(item);
    if (next !== item) {
      out ??= items.slice();
      out[i] = next;
    }
  });
  return out ?? items;
}

function completeTranscript(value: unknown): unknown {
  if (!isRecord(value)) return value;
  return complete(value, [
    ["id", isString, newId],
    ["sourceFileName", isString, () => ""],
    ["mediaFilePath", isString, () => ""],
    ["speakers", isArrayOf, () => []],
    ["segments", isArrayOf, () => []],
    ["words", isArrayOf, () => []],
    ["rawText", isString, () => ""],
    ["durationSeconds", isNumber, () => 0],
    ["soundbiteVersions", isArrayOf, () => []],
    ["activeSoundbiteVersionIndex", isInteger, () => 0],
  ]);
}

function completeNarrative(value: unknown): unknown {
  if (!isRecord(value)) return value;
  const narrative = complete(value, [
    ["id", isString, newId],
    ["sections", isArrayOf, () => []],
    ["themes", isArrayOf, () => []],
  ]);
  const sections = mapIfChanged(narrative.sections as unknown[], (section) =>
    isRecord(section) ? complete(section, [["clips", isArrayOf, () => []]]) : section,
  );
  return sections === narrative.sections ? narrative : { ...narrative, sections };
}

/**
 * Turns a parsed project file into a `Project`. A file that is JSON but not an object is
 * refused (it is treated like an unreadable file); an object that lacks fields the views
 * read is completed with the defaults of a new project, so older or hand-edited files open.
 * Keys that are present are never touched, whatever else they hold.
 */
export function completeProject(value: unknown, filePath: string): Project {
  if (!isRecord(value)) throw new Error("The project file does not hold a project");
  let project = complete(value, [
    ["id", isString, newId],
    ["name", isString, () => ""],
    ["exportFolder", isString, () => folderOf(filePath)],
    ["createdAt", isValidInstant, () => new Date(0).toISOString()],
    ["settings", isRecord, defaultSettings],
    ["context", isRecord, emptyContext],
    ["transcripts", isArrayOf, () => []],
    ["narratives", isArrayOf, () => []],
  ]);
  project = complete(project, [
    ["updatedAt", isValidInstant, () => project.createdAt],
    ["currentNarrativeIndex", isInteger, () => (project.narratives as unknown[]).length - 1],
  ]);
  const settings = complete(project.settings as Loose, [
    ["frameRate", isNumber, () => 23.976],
    ["resolution", isRecord, () => ({ width: 1920, height: 1080 })],
    ["multiTrackExport", (v) => typeof v === "boolean", () => true],
  ]);
  const context = complete(
    project.context as Loose,
    (["description", "tone", "targetAudience", "requiredBeats", "speakerProminence"] as const).map(
      (key) => [key, isString, () => ""] as [string, (v: unknown) => boolean, () => unknown],
    ),
  );
  const transcripts = mapIfChanged(project.transcripts as unknown[], completeTranscript);
  const narratives = mapIfChanged(project.narratives as unknown[], completeNarrative);
  const index = project.currentNarrativeIndex as number;
  const narrativeCount = narratives.length;
  const currentNarrativeIndex = index >= -1 && index < narrativeCount ? index : narrativeCount - 1;
  const filePathChanged = project.filePath !== filePath;
  if (
    settings !== project.settings ||
    context !== project.context ||
    transcripts !== project.transcripts ||
    narratives !== project.narratives ||
    currentNarrativeIndex !== index ||
    filePathChanged
  ) {
    project = {
      ...project,
      settings,
      context,
      transcripts,
      narratives,
      currentNarrativeIndex,
      filePath,
    };
  }
  // A file without "filePath" gets the key at the end; one that has it keeps its place.
  return project as unknown as Project;
}

/** Parses project file text read from `filePath`; throws on text that is not a project. */
export function parseProject(text: string, filePath: string): Project {
  return completeProject(JSON.parse(text) as unknown, filePath);
}

export interface VersionCounts {
  narratives: number;
  soundbiteVersions: number;
}

/** Counts what the guard compares; missing lists count 0. Works on unchecked parsed JSON. */
export function countVersions(value: unknown): VersionCounts {
  if (!isRecord(value)) return { narratives: 0, soundbiteVersions: 0 };
  const narratives = Array.isArray(value.narratives) ? value.narratives.length : 0;
  let soundbiteVersions = 0;
  if (Array.isArray(value.transcripts)) {
    for (const transcript of value.transcripts) {
      if (isRecord(transcript) && Array.isArray(transcript.soundbiteVersions)) {
        soundbiteVersions += transcript.soundbiteVersions.length;
      }
    }
  }
  return { narratives, soundbiteVersions };
}

/** The guard's warning when memory holds less than disk, or null when the save may go ahead. */
export function guardRefusal(memory: VersionCounts, disk: VersionCounts): string | null {
  if (memory.narratives < disk.narratives || memory.soundbiteVersions < disk.soundbiteVersions) {
    return (
      "[safeSave] Skipping save — in-memory has less data than disk. " +
      `Narratives: ${memory.narratives} vs ${disk.narratives}, ` +
      `Soundbite versions: ${memory.soundbiteVersions} vs ${disk.soundbiteVersions}`
    );
  }
  return null;
}
