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

// 29.97 drop-frame skips labels ;00 and ;01 at every minute except each tenth (59.94 skips
// four labels, ;00 to ;03).
const DROPPED_PER_MINUTE = 2;

function droppedPerMinute(mode: EdlTimecodeMode): number {
  return mode.timebase === 60 ? 4 : DROPPED_PER_MINUTE;
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

/** The label of a frame count: "hh:mm:ss:ff", or "hh:mm:ss;ff" in drop-frame mode. */
export function edlTimecode(frames: number, mode: EdlTimecodeMode): string {
  let count = Math.max(0, Math.round(frames));
  if (mode.dropFrame) {
    const dropped = droppedPerMinute(mode);
    const perMinute = 60 * mode.timebase - dropped;
    const perTenMinutes = 10 * 60 * mode.timebase - 9 * dropped;
    const tens = Math.floor(count / perTenMinutes);
    const rest = count % perTenMinutes;
    const skipped =
      9 * dropped * tens +
      (rest > dropped ? dropped * Math.floor((rest - dropped) / perMinute) : 0);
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

const LABEL = /^(\d{2}):(\d{2}):(\d{2})([:;.])(\d{2})$/;

/**
 * The frame count of a label in `mode` (the inverse of `edlTimecode`), or null when the text is
 * not a label that exists there: fields out of range, or a label drop-frame counting skips.
 */
export function framesOfLabel(text: string, mode: EdlTimecodeMode): number | null {
  const match = LABEL.exec(text);
  if (!match) return null;
  const [hh, mm, ss, ff] = [match[1], match[2], match[3], match[5]].map(Number) as [
    number,
    number,
    number,
    number,
  ];
  if (hh > 23 || mm > 59 || ss > 59 || ff >= mode.timebase) return null;
  const labelled = ((hh * 60 + mm) * 60 + ss) * mode.timebase + ff;
  if (!mode.dropFrame) return labelled;
  const dropped = droppedPerMinute(mode);
  if (ss === 0 && mm % 10 !== 0 && ff < dropped) return null;
  const minutes = hh * 60 + mm;
  return labelled - dropped * (minutes - Math.floor(minutes / 10));
}

/** The frames of one day of labels in `mode`, where timecode wraps to 00:00:00:00. */
export function dayFrames(mode: EdlTimecodeMode): number {
  const labelled = 86400 * mode.timebase;
  return mode.dropFrame ? labelled - droppedPerMinute(mode) * (1440 - 144) : labelled;
}
