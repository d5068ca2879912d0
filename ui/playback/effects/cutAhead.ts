// Asks the core to cut ranges before they are pressed, so a press finds its cut ready. The core
// keeps a short line, cuts one range at a time and never while a press is being cut; the first
// range of each ask starts a new line (the focus moved).

import { invoke } from "../../bridge";
import { errorText } from "../../model/errorText";
import type { PlayRequest } from "../model/media";

export type AheadCall = (args: {
  path: string;
  start: number;
  end: number;
  first: boolean;
}) => Promise<unknown>;

const callCore: AheadCall = (args) => invoke("preview_ahead", args);

function identity(ranges: readonly PlayRequest[]): string {
  return JSON.stringify(ranges.map((r) => [r.mediaFilePath, r.startTime, r.endTime]));
}

/**
 * A function that asks for `ranges` to be cut ahead, in order; the same ranges asked again in a
 * row (focus leaving a row and coming back) are not asked twice. A refusal is only logged: the
 * press of that range shows the editor why.
 */
export function aheadCutter(call: AheadCall = callCore) {
  let last = "";
  return async (ranges: readonly PlayRequest[]): Promise<void> => {
    const asked = identity(ranges);
    if (ranges.length === 0 || asked === last) return;
    last = asked;
    for (const [i, range] of ranges.entries()) {
      try {
        await call({
          path: range.mediaFilePath,
          start: Number(range.startTime.toFixed(3)),
          end: Number(range.endTime.toFixed(3)),
          first: i === 0,
        });
      } catch (error: unknown) {
        console.debug(`[media] not cut ahead: ${errorText(error, "refused")}`);
      }
    }
  };
}

/** The page's one cutter: every view's focus moves share its line in the core. */
export const cutAhead = aheadCutter();
