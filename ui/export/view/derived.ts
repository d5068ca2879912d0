// What the export view shows and counts, read from the project and the view's own choices.

import { modelLabel } from "../../ai/models";
import type { Narrative, Project, Soundbite, Theme, Transcript } from "../../model/types";

export type SelectsSource = "segments" | "ai" | "both";

export const FRAME_RATES = [23.976, 24, 25, 29.97, 30] as const;

export const RESOLUTION_PRESETS = [
  { label: "1080p", width: 1920, height: 1080 },
  { label: "4K", width: 3840, height: 2160 },
] as const;

/** A file name without its last extension ("take.2.mov" → "take.2"). */
export function baseName(sourceFileName: string): string {
  const dot = sourceFileName.lastIndexOf(".");
  return dot <= 0 ? sourceFileName : sourceFileName.slice(0, dot);
}

export function chosenNarrative(project: Project, choice: number): Narrative | undefined {
  return Number.isInteger(choice) && choice >= 0 ? project.narratives[choice] : undefined;
}

export function hasSoundbites(project: Project): boolean {
  return project.transcripts.some((t) => (t.soundbiteVersions ?? []).length > 0);
}

export function hasAiVersion(project: Project): boolean {
  return project.transcripts.some((t) =>
    (t.soundbiteVersions ?? []).some((v) => !v.isSegmentBased),
  );
}

export function hasNarration(narrative: Narrative): boolean {
  return narrative.sections.some((section) => (section.narration?.text ?? "").trim() !== "");
}

export function clipCount(narrative: Narrative): number {
  return narrative.sections.reduce((sum, section) => sum + section.clips.length, 0);
}

export interface AiVersionEntry {
  index: number;
  label: string;
  createdAt: string;
}

/** Every model version position met across the transcripts, newest position first. */
export function aiVersions(project: Project): AiVersionEntry[] {
  const seen = new Map<number, AiVersionEntry>();
  for (const transcript of project.transcripts) {
    (transcript.soundbiteVersions ?? []).forEach((version, index) => {
      if (version.isSegmentBased || seen.has(index)) return;
      seen.set(index, { index, label: version.label, createdAt: version.createdAt });
    });
  }
  return [...seen.values()].reverse();
}

export function initialAiVersionChoice(project: Project): number {
  return project.transcripts[0]?.activeSoundbiteVersionIndex ?? 0;
}

export function initialThemeVersionChoice(project: Project): number {
  const versions = project.themeVersions ?? [];
  return project.activeThemeVersionIndex ?? versions.length - 1;
}

/** The theme grouping the thematic exports use. */
export function themesInUse(project: Project, themeVersionChoice: number): Theme[] {
  const version = (project.themeVersions ?? [])[themeVersionChoice];
  if (version) return version.themes;
  return project.themeAssignments ?? [];
}

function countedVersions(transcript: Transcript, source: SelectsSource) {
  const versions = transcript.soundbiteVersions ?? [];
  const active = transcript.activeSoundbiteVersionIndex ?? 0;
  return versions.filter((version, index) => {
    if (!version.isSegmentBased && index !== active) return false;
    if (source === "segments") return version.isSegmentBased;
    if (source === "ai") return !version.isSegmentBased;
    return true;
  });
}

export function isStarred(soundbite: Soundbite, includeAiPicks: boolean): boolean {
  return soundbite.userSelected || (includeAiPicks && soundbite.aiSelected);
}

export interface SelectsCounts {
  clips: number;
  starred: number;
  /** Starred count per transcript id. */
  starredByTranscript: Map<string, number>;
}

export function selectsCounts(
  project: Project,
  source: SelectsSource,
  includeAiPicks: boolean,
): SelectsCounts {
  let clips = 0;
  let starred = 0;
  const starredByTranscript = new Map<string, number>();
  for (const transcript of project.transcripts) {
    let own = 0;
    for (const version of countedVersions(transcript, source)) {
      clips += version.soundbites.length;
      for (const soundbite of version.soundbites) if (isStarred(soundbite, includeAiPicks)) own++;
    }
    starred += own;
    starredByTranscript.set(transcript.id, own);
  }
  return { clips, starred, starredByTranscript };
}

const FEEDBACK_SHOWN = 30;

/** "v2 · Claude Sonnet 4.6 · Mar 1, 2:05 PM · "Shorter opening..."" */
export function narrativeOptionText(
  narrative: Narrative,
  index: number,
  locale?: string,
  timeZone?: string,
): string {
  const parts = [`v${index + 1}`];
  if (narrative.modelChoice) parts.push(modelLabel(narrative.modelChoice));
  const created = new Date(narrative.createdAt);
  parts.push(
    Number.isNaN(created.getTime())
      ? narrative.createdAt
      : new Intl.DateTimeFormat(locale, {
          month: "short",
          day: "numeric",
          hour: "numeric",
          minute: "2-digit",
          ...(timeZone === undefined ? {} : { timeZone }),
        }).format(created),
  );
  const feedback = narrative.feedback ?? "";
  if (feedback !== "") {
    const shown =
      feedback.length > FEEDBACK_SHOWN ? `${feedback.slice(0, FEEDBACK_SHOWN)}...` : feedback;
    parts.push(`"${shown}"`);
  }
  return parts.join(" · ");
}

/** "AI (Claude Sonnet) — 01/03/2026, 14:05:00": a version's label and local date and time. */
export function aiVersionOptionText(
  entry: AiVersionEntry,
  locale?: string,
  timeZone?: string,
): string {
  const created = new Date(entry.createdAt);
  const when = Number.isNaN(created.getTime())
    ? entry.createdAt
    : created.toLocaleString(locale, timeZone === undefined ? {} : { timeZone });
  return `${entry.label} — ${when}`;
}

export function settingsSummary(settings: Project["settings"], offline: boolean): string {
  const { frameRate, resolution } = settings;
  const text = `${frameRate} fps · ${resolution.width}×${resolution.height}`;
  return offline ? `${text} · Offline` : text;
}
