// What a row of the home list shows of a project: from the core's summary of its file, or from
// the project in memory while its changes are not written yet. Pure: no core calls here.

import { isKeptOnThisMachine } from "../model/localOnly";
import { newId } from "../model/helpers";
import type { Project } from "../model/types";

/**
 * The core's answer for a file that holds a project (`project_summary`): each member as the
 * file has it when it has the type read here, else null.
 */
export interface SummaryAnswer {
  id: string | null;
  name: string | null;
  projectMode: string | null;
  createdAt: string | null;
  updatedAt: string | null;
  description: string | null;
  transcripts: number | null;
  narratives: number | null;
  /** Present when the file's settings hold it, whatever its value. */
  localOnly?: unknown;
}

export interface ProjectSummary {
  id: string;
  name: string;
  filePath: string;
  createdAt: string;
  updatedAt: string;
  /** The brief's description (the core answers its first line only: the row shows no more). */
  description: string;
  transcriptCount: number;
  versionCount: number;
  keptOnThisMachine: boolean;
}

function validInstant(value: string | null): value is string {
  return value !== null && !Number.isNaN(Date.parse(value));
}

/**
 * The row of a file from its summary, completed as opening the file completes the project
 * (`completeProject`): missing or mistyped members take a new project's defaults.
 */
export function summaryFromAnswer(answer: SummaryAnswer, filePath: string): ProjectSummary {
  const createdAt = validInstant(answer.createdAt) ? answer.createdAt : new Date(0).toISOString();
  const settings = "localOnly" in answer ? { localOnly: answer.localOnly } : {};
  return {
    id: answer.id ?? newId(),
    name: answer.name ?? "",
    filePath,
    createdAt,
    updatedAt: validInstant(answer.updatedAt) ? answer.updatedAt : createdAt,
    description: answer.description ?? "",
    transcriptCount: answer.transcripts ?? 0,
    versionCount: answer.narratives ?? 0,
    keptOnThisMachine: isKeptOnThisMachine({ settings }),
  };
}

export function summaryOfProject(project: Project): ProjectSummary {
  return {
    id: project.id,
    name: project.name,
    filePath: project.filePath,
    createdAt: project.createdAt,
    updatedAt: project.updatedAt,
    description: project.context?.description ?? "",
    transcriptCount: project.transcripts?.length ?? 0,
    versionCount: project.narratives?.length ?? 0,
    keptOnThisMachine: isKeptOnThisMachine(project),
  };
}

/** Newest change first; the order of equal or unreadable dates is kept. */
export function newestFirst<T extends { updatedAt: string }>(items: readonly T[]): T[] {
  return items
    .map((item) => ({ item, at: Date.parse(item.updatedAt) }))
    .sort((a, b) => b.at - a.at)
    .map(({ item }) => item);
}
