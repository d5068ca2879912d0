// The line under the header: the configured length against what was generated.

import { formatDuration } from "../../../model/helpers";
import type { NarrativeConfig } from "../../../model/types";

const TOLERANCE = 0.15;

export interface TargetLine {
  text: string;
  /** "Over target by 1:05" when the cut misses a set target by more than 15 %. */
  badge: string | null;
}

export function targetLine(
  config: NarrativeConfig | undefined,
  totalSeconds: number | undefined,
): TargetLine {
  const target = config?.targetLengthSeconds ?? 0;
  let text = `Target: ${target > 0 ? formatDuration(target) : "Auto"}`;
  if (totalSeconds === undefined) return { text, badge: null };
  text += ` \u00b7 Generated: ${formatDuration(totalSeconds)}`;
  const difference = totalSeconds - target;
  if (target <= 0 || Math.abs(difference) <= target * TOLERANCE) return { text, badge: null };
  const side = difference > 0 ? "Over" : "Under";
  return { text, badge: `${side} target by ${formatDuration(Math.abs(difference))}` };
}
