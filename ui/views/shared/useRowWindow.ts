// A long list drawn as a window of rows around what is shown: the rows above and below stand as
// spacers of the measured (or estimated) height, so the scrollbar covers the whole list and a
// drag to any place draws the rows there. The focused row is always drawn, so the keyboard
// reaches every row; the rows carry their place in the list for screen readers.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  anchorAt,
  fitWindow,
  spanHeight,
  windowAround,
  windowHolds,
  type RowWindow,
  type Span,
} from "./model/rowWindow";

/** A row of a line or two of text, before one has been measured. */
const ESTIMATED_ROW_HEIGHT = 140;

/** The element whose scrolling moves the list: the nearest scrolled ancestor, else the page. */
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

function spansIn(list: HTMLElement): Span[] {
  return [...list.querySelectorAll<HTMLElement>("[data-from]")].map((element) => {
    const rect = element.getBoundingClientRect();
    return {
      from: Number(element.dataset.from),
      count: Number(element.dataset.count ?? 1),
      top: rect.top,
      height: rect.height,
    };
  });
}

export interface RowWindowView {
  window: RowWindow;
  /** The height a spacer standing for the positions [from, to) takes. */
  spacerHeight(from: number, to: number): number;
}

/**
 * The drawn window of the list `order` (row keys in keyboard order) whose rows and spacers are
 * inside `list`, marked with `data-from` (and `data-count` for a spacer). The element is passed
 * itself (held in state by a callback ref), as the list may be drawn only after the view.
 */
export function useRowWindow(
  order: readonly string[],
  focusedAt: number,
  list: HTMLElement | null,
): RowWindowView {
  const total = order.length;
  // `byScroll`: the window follows the scrolled place (checked again once drawn, below).
  const [held, setHeld] = useState(() => ({
    win: windowAround(Math.max(0, focusedAt), total),
    byScroll: false,
  }));
  const [seenFocus, setSeenFocus] = useState(focusedAt);
  let win = fitWindow(held.win, total);
  // A focus moved outside the window moves the window in the same render: the row is drawn in
  // the commit that outlines it, and scrolls into view from there.
  if (focusedAt !== seenFocus) {
    setSeenFocus(focusedAt);
    if (focusedAt >= 0 && (focusedAt < win.start || focusedAt >= win.end)) {
      win = windowAround(focusedAt, total);
      setHeld({ win, byScroll: false });
    }
  }

  const heights = useRef({ measured: new Map<string, number>(), estimate: ESTIMATED_ROW_HEIGHT });
  const latest = useRef({ win, order });
  /** Checks left after a scroll: drawn rows of other heights than their spacer's move the rows. */
  const corrections = useRef(0);
  useLayoutEffect(() => {
    latest.current = { win, order };
  });

  // The drawn rows' heights, kept for the spacers once they are scrolled past.
  const { start, end } = win;
  const { byScroll } = held;
  useLayoutEffect(() => {
    const element = list;
    if (!element) return;
    const { measured } = heights.current;
    let sum = 0;
    let count = 0;
    for (const row of element.querySelectorAll<HTMLElement>("[data-from]:not([data-count])")) {
      const key = order[Number(row.dataset.from)];
      const height = row.getBoundingClientRect().height;
      if (key === undefined || height <= 0) continue;
      measured.set(key, height);
      sum += height;
      count += 1;
    }
    if (count > 0) heights.current.estimate = sum / count;
    // The rows drawn for a scrolled place may sit elsewhere once their spacers took the measured
    // heights: look again before the frame is painted, a few times at most.
    if (!byScroll || corrections.current <= 0) return;
    corrections.current -= 1;
    const scroller = scrollerOf(element);
    const anchor = anchorAt(spansIn(element), scroller ? scroller.getBoundingClientRect().top : 0);
    if (!windowHolds({ start, end }, anchor, order.length)) {
      // eslint-disable-next-line react-hooks/set-state-in-effect -- drawn again from the layout just measured, before paint
      setHeld({ win: windowAround(anchor, order.length), byScroll: true });
    } else {
      corrections.current = 0;
    }
  }, [list, order, start, end, byScroll]);

  useEffect(() => {
    const element = list;
    if (!element) return;
    const scroller = scrollerOf(element);
    const target: HTMLElement | Window = scroller ?? window;
    let frame: number | null = null;
    const follow = () => {
      frame = null;
      const { win: now, order: keys } = latest.current;
      const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
      const anchor = anchorAt(spansIn(element), viewTop);
      if (windowHolds(now, anchor, keys.length)) return;
      corrections.current = 3;
      setHeld({ win: windowAround(anchor, keys.length), byScroll: true });
    };
    const onScroll = () => {
      if (frame === null) frame = requestAnimationFrame(follow);
    };
    target.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", onScroll);
    return () => {
      target.removeEventListener("scroll", onScroll);
      window.removeEventListener("resize", onScroll);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [list]);

  const spacerHeight = useCallback(
    (from: number, to: number) =>
      spanHeight(order.slice(from, to), heights.current.measured, heights.current.estimate),
    [order],
  );
  return { window: win, spacerHeight };
}
