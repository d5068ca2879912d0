// The numbers behind the duration controls and the keyboard focus of the soundbites view.

export const RANGE_BOUNDS = { min: 3, max: 60, step: 1 } as const;

export interface Bounds {
  min: number;
  max: number;
  step: number;
}

/** Where a value sits along the track, 0 at the low bound and 1 at the high one. */
export function trackFraction(value: number, bounds: Bounds = RANGE_BOUNDS): number {
  return (value - bounds.min) / (bounds.max - bounds.min);
}

/** The value under the pointer: its fraction of the track, clamped, rounded to the step. */
export function valueAtFraction(fraction: number, bounds: Bounds = RANGE_BOUNDS): number {
  const clamped = Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0));
  const raw = bounds.min + clamped * (bounds.max - bounds.min);
  return Math.round(raw / bounds.step) * bounds.step;
}

export type Thumb = "low" | "high";

/** The pair after dragging one thumb to `value`; the thumbs stay a step apart. */
export function dragThumb(
  pair: readonly [number, number],
  thumb: Thumb,
  value: number,
  bounds: Bounds = RANGE_BOUNDS,
): [number, number] {
  const [low, high] = pair;
  if (thumb === "low") return [Math.min(value, high - bounds.step), high];
  return [low, Math.max(value, low + bounds.step)];
}

/** A typed number as whole seconds; NaN for text that is no number. */
function wholeTyped(text: string): number {
  return Math.round(Number.parseFloat(text));
}

/**
 * A typed Min, clamped to the low bound … the current max; text that is no number keeps the
 * current value.
 */
export function typedMin(text: string, current: number, currentMax: number): number {
  const value = wholeTyped(text);
  if (!Number.isFinite(value)) return current;
  return Math.min(currentMax, Math.max(RANGE_BOUNDS.min, value));
}

/** A typed Max, clamped to the current min … the high bound. */
export function typedMax(text: string, current: number, currentMin: number): number {
  const value = wholeTyped(text);
  if (!Number.isFinite(value)) return current;
  return Math.max(currentMin, Math.min(RANGE_BOUNDS.max, value));
}

/** The focused row after an arrow key; -1 is no row, and the ends hold. */
export function moveFocus(focused: number, count: number, key: "ArrowDown" | "ArrowUp"): number {
  if (count === 0) return -1;
  if (focused < 0) return 0;
  // A list that shrank under the focus moves on from its last row.
  const from = Math.min(focused, count - 1);
  return key === "ArrowDown" ? Math.min(count - 1, from + 1) : Math.max(0, from - 1);
}

/** "Identifying soundbites across 3 transcripts..." */
export function analyzingText(transcriptCount: number): string {
  const noun = transcriptCount === 1 ? "transcript" : "transcripts";
  return `Identifying soundbites across ${transcriptCount} ${noun}...`;
}
