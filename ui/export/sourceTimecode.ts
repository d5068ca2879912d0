// Source timecode: where a clip sits in its media's own timecode, for media that carries a start
// timecode (a camera's timecode track, an MXF start, a broadcast WAV's time reference). Media
// without one keep counting from 00:00:00:00, exactly as before.

import type { MediaFacts } from "../model/types";
import { secondsToFrames } from "./frames";
import {
  dayFrames,
  edlTimecode,
  edlTimecodeMode,
  framesOfLabel,
  type EdlTimecodeMode,
} from "./text/timecode";

export interface SourceStart {
  /** The frame count of the media's first frame in `mode`'s labels. */
  frames: number;
  mode: EdlTimecodeMode;
  /** The real rate the media's frames run at (23.976, 29.97, 25, ...). */
  rate: number;
  /** Whether the rate is one of the NTSC rates (23.976, 29.97, 59.94). */
  ntsc: boolean;
}

function isNtsc(rate: number): boolean {
  return rate === 23.976 || rate === 29.97 || rate === 59.94;
}

/** The exact rate behind an NTSC rate's short name: 23.976 is 24000/1001 frames a second. */
function exactRate(rate: number): number {
  return isNtsc(rate) ? (Math.round(rate) * 1000) / 1001 : rate;
}

/**
 * The start of a transcript's media in its own timecode, or null when it has none. A WAV's time
 * reference (real time since midnight) has no rate of its own: it is counted at the timeline's
 * rate, in the timeline's labels, the way a recorder synced to the camera computed it.
 */
export function sourceStartOf(
  facts: MediaFacts | undefined,
  timelineFrameRate: number,
): SourceStart | null {
  if (!facts) return null;
  const timecode = facts.startTimecode;
  if (timecode && Number.isFinite(timecode.rate) && timecode.rate > 0) {
    const mode = {
      timebase: Math.round(timecode.rate),
      dropFrame: timecode.dropFrame && (timecode.rate === 29.97 || timecode.rate === 59.94),
    };
    const frames = framesOfLabel(timecode.text, mode);
    if (frames !== null) return { frames, mode, rate: timecode.rate, ntsc: isNtsc(timecode.rate) };
  }
  const reference = facts.timeReferenceSeconds;
  if (reference !== null && Number.isFinite(reference) && reference >= 0) {
    const mode = edlTimecodeMode(timelineFrameRate);
    const frames = Math.round(reference * exactRate(timelineFrameRate)) % dayFrames(mode);
    return { frames, mode, rate: timelineFrameRate, ntsc: isNtsc(timelineFrameRate) };
  }
  return null;
}

/** The frame count in the media's timecode of a time `seconds` into the media; wraps at 24 h. */
export function sourceFramesAt(start: SourceStart, seconds: number): number {
  return (start.frames + secondsToFrames(seconds, start.rate)) % dayFrames(start.mode);
}

/** The label of a time `seconds` into the media, in the media's own timecode. */
export function sourceLabelAt(start: SourceStart, seconds: number): string {
  return edlTimecode(sourceFramesAt(start, seconds), start.mode);
}
