// How much of the cut each speaker carries.

import { formatDuration } from "../../../model/helpers";
import type { Section } from "../../../model/types";

export interface SpeakerShare {
  name: string;
  seconds: number;
  /** Share of all speakers' time, 0 to 100. */
  percent: number;
}

/** Per speaker name, in order of first appearance over all clips of all sections. */
export function speakerBalance(sections: readonly Section[]): SpeakerShare[] {
  const seconds = new Map<string, number>();
  for (const section of sections) {
    for (const clip of section.clips) {
      seconds.set(clip.speakerName, (seconds.get(clip.speakerName) ?? 0) + clip.durationSeconds);
    }
  }
  let total = 0;
  for (const value of seconds.values()) total += value;
  return [...seconds].map(([name, value]) => ({
    name,
    seconds: value,
    percent: total > 0 ? Math.min(100, (value / total) * 100) : 0,
  }));
}

export function shareText(share: SpeakerShare): string {
  return `${formatDuration(share.seconds)} (${Math.round(share.percent)}%)`;
}
