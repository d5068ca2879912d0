// What the soundbites view lists: the soundbites of each transcript on a tab, the counts, the
// filter, the keyboard's visible list and the model version positions.

import type { Soundbite, SoundbiteVersion, Transcript } from "../model/types";

export type SoundbiteTab = "segments" | "ai";
export type SoundbiteFilter = "all" | "ai-picks" | "my-picks";
/** The version a star toggle changes, as the store's `toggleSoundbiteSelection` names it. */
export type StarTarget = "segment" | "active";

/** A missing list (older files) reads as empty. */
export function versionsOf(transcript: Transcript): readonly SoundbiteVersion[] {
  return Array.isArray(transcript.soundbiteVersions) ? transcript.soundbiteVersions : [];
}

export function starTarget(tab: SoundbiteTab): StarTarget {
  return tab === "segments" ? "segment" : "active";
}

/** The transcripts that get their segment-based version when the view is entered. */
export function transcriptsWithoutVersions(transcripts: readonly Transcript[]): Transcript[] {
  return transcripts.filter((transcript) => versionsOf(transcript).length === 0);
}

export function soundbitesOnTab(transcript: Transcript, tab: SoundbiteTab): readonly Soundbite[] {
  const versions = versionsOf(transcript);
  const version =
    tab === "segments"
      ? versions.find((v) => v.isSegmentBased === true)
      : versions[transcript.activeSoundbiteVersionIndex];
  return version?.soundbites ?? [];
}

export function hasModelVersion(transcripts: readonly Transcript[]): boolean {
  return transcripts.some((t) => versionsOf(t).some((v) => v.isSegmentBased !== true));
}

export function passesFilter(soundbite: Soundbite, filter: SoundbiteFilter): boolean {
  if (filter === "ai-picks") return soundbite.aiSelected;
  if (filter === "my-picks") return soundbite.userSelected;
  return true;
}

export function filterSoundbites(
  soundbites: readonly Soundbite[],
  filter: SoundbiteFilter,
): Soundbite[] {
  return soundbites.filter((soundbite) => passesFilter(soundbite, filter));
}

export interface SoundbiteCounts {
  total: number;
  aiPicks: number;
  myPicks: number;
  starred: number;
  starredSeconds: number;
}

/** Over every transcript, expanded or not, on one tab. */
export function countSoundbites(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
): SoundbiteCounts {
  const counts: SoundbiteCounts = {
    total: 0,
    aiPicks: 0,
    myPicks: 0,
    starred: 0,
    starredSeconds: 0,
  };
  for (const transcript of transcripts) {
    for (const soundbite of soundbitesOnTab(transcript, tab)) {
      counts.total++;
      if (soundbite.aiSelected) counts.aiPicks++;
      if (soundbite.userSelected) counts.myPicks++;
      if (soundbite.aiSelected || soundbite.userSelected) {
        counts.starred++;
        counts.starredSeconds += soundbite.durationSeconds;
      }
    }
  }
  return counts;
}

export interface VisibleRow {
  transcriptId: string;
  soundbite: Soundbite;
}

/** The rows the keyboard moves over: filtered soundbites of expanded transcripts, in order. */
export function visibleRows(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
  filter: SoundbiteFilter,
  expanded: ReadonlySet<string>,
  inTheme: (transcriptId: string, soundbite: Soundbite) => boolean = () => true,
): VisibleRow[] {
  const rows: VisibleRow[] = [];
  for (const transcript of transcripts) {
    if (!expanded.has(transcript.id)) continue;
    for (const soundbite of soundbitesOnTab(transcript, tab)) {
      if (passesFilter(soundbite, filter) && inTheme(transcript.id, soundbite))
        rows.push({ transcriptId: transcript.id, soundbite });
    }
  }
  return rows;
}

/** How many soundbites of every transcript, folded or not, pass both filters on one tab. */
export function countListed(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
  filter: SoundbiteFilter,
  inTheme: (transcriptId: string, soundbite: Soundbite) => boolean,
): number {
  let listed = 0;
  for (const transcript of transcripts) {
    for (const soundbite of soundbitesOnTab(transcript, tab)) {
      if (passesFilter(soundbite, filter) && inTheme(transcript.id, soundbite)) listed++;
    }
  }
  return listed;
}

/** A group with nothing left after filtering is hidden, except under "all" of every theme. */
export function groupShown(listed: number, filter: SoundbiteFilter, themed = false): boolean {
  return (filter === "all" && !themed) || listed > 0;
}

/** What an empty filter says: that nothing is there, and how something gets there. */
export function emptyFilterText(filter: SoundbiteFilter, theme: string | null): string {
  const where = theme === null ? "" : ` in “${theme}”`;
  if (filter === "my-picks")
    return `No clips starred by you${where} yet. Star a clip with its star button, or press P on a focused row, to add it here.`;
  if (filter === "ai-picks")
    return `No AI picks${where}. Generate AI Soundbites with auto-select on to have the model pick clips.`;
  return `No soundbites${where} on this tab. Generate Themes again, or choose another theme.`;
}

export interface VersionPosition {
  index: number;
  label: string;
  createdAt: string;
}

/**
 * The positions that hold a model's version in some transcript, each once with the version of
 * the first transcript that has one there, newest (highest position) first.
 */
export function modelVersionPositions(transcripts: readonly Transcript[]): VersionPosition[] {
  const positions = new Map<number, VersionPosition>();
  for (const transcript of transcripts) {
    versionsOf(transcript).forEach((version, index) => {
      if (version.isSegmentBased === true || positions.has(index)) return;
      positions.set(index, { index, label: version.label, createdAt: version.createdAt });
    });
  }
  return [...positions.values()].sort((a, b) => b.index - a.index);
}

export type StarState = "mine" | "ai" | "none";

export function starState(soundbite: Soundbite): StarState {
  if (soundbite.userSelected) return "mine";
  return soundbite.aiSelected ? "ai" : "none";
}

export const starButtonLabels: Readonly<Record<StarState, string>> = {
  mine: "Unstar this clip",
  ai: "Confirm as your pick",
  none: "Star this clip",
};

/** An "Active Version" choice: the label and the creation time in the reader's own format. */
export function versionOptionText(
  position: VersionPosition,
  locale?: string,
  timeZone?: string,
): string {
  const when = new Date(position.createdAt).toLocaleString(locale, timeZone ? { timeZone } : {});
  return `${position.label} — ${when}`;
}
