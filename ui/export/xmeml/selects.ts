// Selects timelines: every soundbite of the chosen source end to end on V1/A1; the starred ones
// are raised to V2/A2 at their own place and leave a hole of their length on V1/A1.

import type { ProjectSettings, Soundbite, Transcript } from "../../model/types";
import { framesAt, timelineRate } from "../frames";
import {
  raisedTest,
  soundbitesForSource,
  starredSoundbites,
  type SoundbiteSource,
} from "../soundbites";
import { runSteps, type Steps } from "../steps";
import { MasterClips, v4DocumentSteps, type PlacedSoundbite } from "./elements";

export interface SelectsOptions {
  offline: boolean;
  source: SoundbiteSource;
  includeAiPicks: boolean;
}

interface Lists {
  base: PlacedSoundbite[];
  raised: PlacedSoundbite[];
}

/** Lays one transcript's soundbites from `t`; returns the time after its last one. */
function layOut(
  transcript: Transcript,
  soundbites: readonly Soundbite[],
  t: number,
  options: SelectsOptions,
  lists: Lists,
): number {
  const isRaised = raisedTest(starredSoundbites(transcript, options.includeAiPicks));
  for (const soundbite of soundbites) {
    const end = t + soundbite.durationSeconds;
    const list = isRaised(soundbite) ? lists.raised : lists.base;
    list.push({ id: "", soundbite, transcript, start: t, end });
    t = end;
  }
  return t;
}

function write(
  lists: Lists,
  seconds: number,
  settings: ProjectSettings,
  sequenceName: string,
  offline: boolean,
): Steps<string> {
  const rate = timelineRate(settings.frameRate);
  const withIds = (items: PlacedSoundbite[], prefix: string) =>
    items.map((item, index) => ({ soundbite: { ...item, id: `${prefix}${index}` } }));
  const v1 = withIds(lists.base, "v1-clip-");
  const a1 = withIds(lists.base, "a1-clip-");
  const v2 = withIds(lists.raised, "v2-clip-");
  const a2 = withIds(lists.raised, "a2-clip-");
  const masterClips = new MasterClips();
  masterClips.numberTracks([v1, a1, v2, a2]);
  return v4DocumentSteps(
    {
      name: sequenceName,
      durationFrames: framesAt(rate, seconds),
      resolution: settings.resolution,
      v1,
      v2,
      a1,
      a2,
    },
    { rate, offline, masterClips },
  );
}

export function writeTranscriptSelectsXml(
  transcript: Transcript,
  settings: ProjectSettings,
  sequenceName: string,
  options: SelectsOptions,
): string {
  return runSteps(transcriptSelectsXmlSteps(transcript, settings, sequenceName, options));
}

export function transcriptSelectsXmlSteps(
  transcript: Transcript,
  settings: ProjectSettings,
  sequenceName: string,
  options: SelectsOptions,
): Steps<string> {
  const lists: Lists = { base: [], raised: [] };
  const soundbites = soundbitesForSource(transcript, options.source);
  const seconds = layOut(transcript, soundbites, 0, options, lists);
  return write(lists, seconds, settings, sequenceName, options.offline);
}

/**
 * All interviews on one timeline with a gap between them. An interview without clips adds no
 * gap: it would otherwise leave a double gap, or an empty tail after the last clip.
 */
export function writeCombinedSelectsXml(
  transcripts: readonly Transcript[],
  settings: ProjectSettings,
  sequenceName: string,
  gapSeconds: number,
  options: SelectsOptions,
): string {
  return runSteps(
    combinedSelectsXmlSteps(transcripts, settings, sequenceName, gapSeconds, options),
  );
}

export function* combinedSelectsXmlSteps(
  transcripts: readonly Transcript[],
  settings: ProjectSettings,
  sequenceName: string,
  gapSeconds: number,
  options: SelectsOptions,
): Steps<string> {
  const lists: Lists = { base: [], raised: [] };
  let t = 0;
  let placedAny = false;
  const gap = Math.max(0, gapSeconds || 0);
  for (const transcript of transcripts) {
    const soundbites = soundbitesForSource(transcript, options.source);
    if (soundbites.length === 0) continue;
    if (placedAny) t += gap;
    t = layOut(transcript, soundbites, t, options, lists);
    placedAny = true;
    yield;
  }
  return yield* write(lists, t, settings, sequenceName, options.offline);
}
