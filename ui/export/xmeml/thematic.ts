// The thematic sequence: soundbites grouped by theme, a marker and an optional title slate at
// the head of each group, five seconds of black between groups; starred clips raised to V2/A2.

import type { ProjectSettings, Theme, Transcript } from "../../model/types";
import { framesAt, timelineRate } from "../frames";
import { groupSoundbitesByTheme, raisedTest, starredSoundbites } from "../soundbites";
import { runSteps, type Steps } from "../steps";
import { MasterClips, v4DocumentSteps, type V4Item } from "./elements";
import type { SelectsOptions } from "./selects";

export const THEME_GAP_SECONDS = 5;
export const DEFAULT_SLATE_SECONDS = 5;

export interface ThematicOptions extends SelectsOptions {
  /** Theme name → path of its slate image; absent means no slates. */
  slatePaths?: ReadonlyMap<string, string>;
  slateDurationSeconds?: number;
}

export function writeThematicXml(
  transcripts: readonly Transcript[],
  themes: readonly Theme[],
  settings: ProjectSettings,
  sequenceName: string,
  options: ThematicOptions,
): string {
  return runSteps(thematicXmlSteps(transcripts, themes, settings, sequenceName, options));
}

export function* thematicXmlSteps(
  transcripts: readonly Transcript[],
  themes: readonly Theme[],
  settings: ProjectSettings,
  sequenceName: string,
  options: ThematicOptions,
): Steps<string> {
  const rate = timelineRate(settings.frameRate);
  const slateSeconds = options.slateDurationSeconds ?? DEFAULT_SLATE_SECONDS;
  const slateFrames = framesAt(rate, slateSeconds);
  const masterClips = new MasterClips();
  const raisedTests = new Map<Transcript, ReturnType<typeof raisedTest>>();
  const isRaised = (transcript: Transcript) => {
    let test = raisedTests.get(transcript);
    if (!test) {
      test = raisedTest(starredSoundbites(transcript, options.includeAiPicks));
      raisedTests.set(transcript, test);
    }
    return test;
  };

  const markers: { name: string; inFrame: number }[] = [];
  const v1: V4Item[] = [];
  const v2: V4Item[] = [];
  const a1: V4Item[] = [];
  const a2: V4Item[] = [];
  let t = 0;
  let n = 0;
  for (const [index, group] of groupSoundbitesByTheme(
    transcripts,
    themes,
    options.source,
  ).entries()) {
    if (index > 0) t += THEME_GAP_SECONDS;
    markers.push({ name: group.name, inFrame: framesAt(rate, t) });
    const slatePath = options.slatePaths?.get(group.name);
    if (slatePath !== undefined) {
      // The slate ends where the first clip starts (the frames of t + its length, not start +
      // its frames, which can round one frame later and overlap the clip).
      v1.push({
        slate: {
          number: n,
          themeName: group.name,
          path: slatePath,
          startFrame: framesAt(rate, t),
          endFrame: framesAt(rate, t + slateSeconds),
          frames: slateFrames,
        },
      });
      t += slateSeconds;
      n += 1;
    }
    for (const { soundbite, transcript } of group.entries) {
      const end = t + (soundbite.endTime - soundbite.startTime);
      masterClips.idOf(transcript);
      const raised = isRaised(transcript)(soundbite);
      const placed = { soundbite, transcript, start: t, end };
      (raised ? v2 : v1).push({ soundbite: { ...placed, id: `${raised ? "v2" : "v1"}-${n}` } });
      (raised ? a2 : a1).push({ soundbite: { ...placed, id: `${raised ? "a2" : "a1"}-${n}` } });
      t = end;
      n += 1;
    }
    yield;
  }

  return yield* v4DocumentSteps(
    {
      name: sequenceName,
      durationFrames: framesAt(rate, t),
      resolution: settings.resolution,
      markers,
      v1,
      v2,
      a1,
      a2,
    },
    { rate, offline: options.offline, masterClips },
  );
}
