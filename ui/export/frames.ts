// Rate rules shared by every timeline writer. Frame counts always use the real rate: an hour at
// 23.976 is 86314 frames, not 86400, or every clip after the first minute drifts off its words.

import { secondsToFrames } from "../model/helpers";

/** The frame rate of a timeline with the two values the interchange format spells it by. */
export interface TimelineRate {
  readonly frameRate: number;
  /** "TRUE" for the NTSC rates 23.976 and 29.97. */
  readonly ntsc: "TRUE" | "FALSE";
  /** The rate rounded to a whole number: 23.976 → 24, 29.97 → 30. */
  readonly timebase: number;
}

export function timelineRate(frameRate: number): TimelineRate {
  const ntsc = frameRate === 23.976 || frameRate === 29.97 ? "TRUE" : "FALSE";
  return { frameRate, ntsc, timebase: Math.round(frameRate) };
}

export function framesAt(rate: TimelineRate, seconds: number): number {
  return secondsToFrames(seconds, rate.frameRate);
}

export { secondsToFrames };
