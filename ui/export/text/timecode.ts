// Edit decision list timecode: labels that count frames in the list's own timecode mode, the
// way a conforming application reads them back. Only 29.97 uses drop-frame labels; 23.976 has
// no drop-frame form and counts 24 labels per second like 24.

export interface EdlTimecodeMode {
  /** Labels per second: the rate rounded (23.976 → 24, 29.97 → 30). */
  timebase: number;
  dropFrame: boolean;
}

export function edlTimecodeMode(frameRate: number): EdlTimecodeMode {
  return { timebase: Math.round(frameRate), dropFrame: frameRate === 29.97 };
}

// 29.97 drop-frame skips labels ;00 and ;01 at every minute except each tenth.
const DROPPED_PER_MINUTE = 2;
const FRAMES_PER_MINUTE = 60 * 30 - DROPPED_PER_MINUTE;
const FRAMES_PER_TEN_MINUTES = 10 * 60 * 30 - 9 * DROPPED_PER_MINUTE;

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

/** The label of a frame count: "hh:mm:ss:ff", or "hh:mm:ss;ff" in drop-frame mode. */
export function edlTimecode(frames: number, mode: EdlTimecodeMode): string {
  let count = Math.max(0, Math.round(frames));
  if (mode.dropFrame) {
    const tens = Math.floor(count / FRAMES_PER_TEN_MINUTES);
    const rest = count % FRAMES_PER_TEN_MINUTES;
    const skipped =
      9 * DROPPED_PER_MINUTE * tens +
      (rest > DROPPED_PER_MINUTE
        ? DROPPED_PER_MINUTE * Math.floor((rest - DROPPED_PER_MINUTE) / FRAMES_PER_MINUTE)
        : 0);
    count += skipped;
  }
  const base = mode.timebase;
  const ff = count % base;
  const totalSeconds = Math.floor(count / base);
  const ss = totalSeconds % 60;
  const mm = Math.floor(totalSeconds / 60) % 60;
  const hh = Math.floor(totalSeconds / 3600);
  return `${pad2(hh)}:${pad2(mm)}:${pad2(ss)}${mode.dropFrame ? ";" : ":"}${pad2(ff)}`;
}

/** The frame count of the label 01:00:00:00 (01:00:00;00 in drop-frame mode). */
export function firstHourFrames(mode: EdlTimecodeMode): number {
  const labelled = 3600 * mode.timebase;
  return mode.dropFrame ? labelled - 54 * DROPPED_PER_MINUTE : labelled;
}
