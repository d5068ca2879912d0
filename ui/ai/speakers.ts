// Interviewers and excluded speakers are left out of every request that sends transcript lines.

import type { Speaker, Transcript } from "../model/types";

export function isLeftOut(speaker: Speaker): boolean {
  return speaker.role === "interviewer" || speaker.excluded === true;
}

export interface LeftOutSpeakers {
  /** Ids left out in every transcript where they occur, wherever they were marked. */
  ids: ReadonlySet<string>;
  /** Each distinct name once, in order of first appearance. */
  names: string[];
}

export function leftOutSpeakers(transcripts: readonly Transcript[]): LeftOutSpeakers {
  const ids = new Set<string>();
  const names: string[] = [];
  const seenNames = new Set<string>();
  for (const transcript of transcripts) {
    for (const speaker of transcript.speakers) {
      if (!isLeftOut(speaker)) continue;
      ids.add(speaker.id);
      if (!seenNames.has(speaker.name)) {
        seenNames.add(speaker.name);
        names.push(speaker.name);
      }
    }
  }
  return { ids, names };
}
