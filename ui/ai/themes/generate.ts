// One theme grouping of the whole project, and the version record it is stored as.

import { newId } from "../../model/helpers";
import type { ModelChoice, Theme, ThemeRange, ThemeVersion, Transcript } from "../../model/types";
import { extractJson } from "../json";
import { modelLabel, outputLimits, type CallModel } from "../models";
import { buildThemeRequestText } from "./prompt";

export interface ThemeRequest {
  transcripts: readonly Transcript[];
  modelChoice: ModelChoice;
  onProgress?: (status: string) => void;
}

function missingList(name: string): Error {
  return new Error(`The theme answer has no "${name}" list.`);
}

/**
 * The answered themes with their ranges tied to transcripts by file name. A file name held by
 * two transcripts names the later one; ranges of files not in the project, and ranges without
 * numeric times, are dropped, but their themes stay.
 */
export function themesFromAnswer(answer: unknown, transcripts: readonly Transcript[]): Theme[] {
  const idsByFile = new Map<string, string>();
  for (const transcript of transcripts) idsByFile.set(transcript.sourceFileName, transcript.id);
  const list =
    typeof answer === "object" && answer !== null
      ? (answer as Record<string, unknown>)["themes"]
      : undefined;
  if (!Array.isArray(list)) throw missingList("themes");
  return (list as unknown[]).map((item) => {
    const theme =
      typeof item === "object" && item !== null ? (item as Record<string, unknown>) : {};
    const segments = theme["segments"];
    if (!Array.isArray(segments)) throw missingList("segments");
    const ranges: ThemeRange[] = [];
    for (const entry of segments as unknown[]) {
      if (typeof entry !== "object" || entry === null) continue;
      const { sourceFileName, startTime, endTime } = entry as Record<string, unknown>;
      const transcriptId = typeof sourceFileName === "string" && idsByFile.get(sourceFileName);
      if (!transcriptId) continue;
      if (typeof startTime !== "number" || typeof endTime !== "number") continue;
      ranges.push({ transcriptId, startTime, endTime });
    }
    const name = theme["name"];
    return { name: typeof name === "string" ? name : "", segments: ranges };
  });
}

export async function generateThemes(
  request: ThemeRequest,
  deps: { callModel: CallModel },
): Promise<Theme[]> {
  request.onProgress?.("Preparing transcript data...");
  const text = buildThemeRequestText(request.transcripts);
  request.onProgress?.("Analyzing themes with AI...");
  const answer = await deps.callModel(request.modelChoice, "", text, outputLimits.themes);
  request.onProgress?.("Parsing theme results...");
  const themes = themesFromAnswer(extractJson(answer), request.transcripts);
  request.onProgress?.("");
  return themes;
}

/** "Gemini 3.1 Pro — Mar 1": the model and the day, in the reader's own date format. */
export function themeVersionLabel(modelChoice: ModelChoice, date: Date, locale?: string): string {
  const day = new Intl.DateTimeFormat(locale, { month: "short", day: "numeric" }).format(date);
  return `${modelLabel(modelChoice)} — ${day}`;
}

export function makeThemeVersion(
  modelChoice: ModelChoice,
  themes: Theme[],
  now: Date = new Date(),
  locale?: string,
): ThemeVersion {
  return {
    id: newId(),
    label: themeVersionLabel(modelChoice, now, locale),
    createdAt: now.toISOString(),
    modelChoice,
    themes,
  };
}
