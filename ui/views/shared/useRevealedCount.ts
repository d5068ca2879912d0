// Long lists drawn a batch at a time: a first screenful at once, then one batch after each frame,
// so opening a project of thousands of rows shows its first rows at once and the page keeps
// answering input while the rest are added. A save goes first: no batch is added while one
// runs. Every row is in the document a moment later (for finding, screen readers and the
// keyboard); a caller that needs one sooner reveals them all.

import { useCallback, useEffect, useState } from "react";
import { afterUrgentWork } from "../../project/urgentWork";

export interface RevealSizes {
  /** Rows drawn at once. */
  first: number;
  /** Rows added after each frame. */
  batch: number;
}

/** About a screenful and a few frames' worth of rows, for rows of a line or two each. */
export const LIST_REVEAL: RevealSizes = { first: 120, batch: 120 };

/** The longest a batch waits for a save to finish: a save that hangs does not stop the list. */
const URGENT_WORK_WAIT_MS = 3000;

/** The number of the list's `total` rows to draw now, and a way to draw them all at once. */
export function useRevealedCount(
  total: number,
  sizes: RevealSizes = LIST_REVEAL,
): [count: number, revealAll: () => void] {
  const [revealed, setRevealed] = useState(sizes.first);
  const count = Math.min(total, revealed);
  useEffect(() => {
    if (count >= total) return;
    // After the frame that shows the rows drawn so far and after any save under way, then in a
    // task of its own.
    let timer: ReturnType<typeof setTimeout> | undefined;
    let cancelWait: (() => void) | undefined;
    const frame = requestAnimationFrame(() => {
      const next = Math.min(total, count + sizes.batch);
      cancelWait = afterUrgentWork(() => {
        timer = setTimeout(() => setRevealed((n) => Math.max(n, next)), 0);
      }, URGENT_WORK_WAIT_MS);
    });
    return () => {
      cancelAnimationFrame(frame);
      cancelWait?.();
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [count, total, sizes.batch]);
  const revealAll = useCallback(() => setRevealed(Number.POSITIVE_INFINITY), []);
  return [count, revealAll];
}
