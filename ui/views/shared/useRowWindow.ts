// A long list drawn as a window of rows around what is shown; the rows above and below stand as
// spacers (each row as high as it was last drawn, or a fixed estimate), so the scrollbar covers
// the whole list and a drag to any place draws the rows there. The focused row is always drawn,
// so the keyboard reaches every row. The window is checked after each scroll, resize and drawn
// change, at most once a frame, and moves a bounded number of times per scrolled place. It never
// scrolls the view itself: a scroll under way (a smooth one to the top, say) goes on.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  fitWindow,
  nextMove,
  spacerHeight,
  windowAround,
  type MoveBudget,
  type RowWindow,
  type Span,
} from "./model/rowWindow";

/** The element whose scrolling moves the list: the nearest scrolled ancestor, else the page. */
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

/** The list's drawn rows and spacers in document order, and the drawn rows' heights by key. */
function spansIn(
  list: HTMLElement,
  order: readonly string[],
  heights: Map<string, number>,
): Span[] {
  return [...list.querySelectorAll<HTMLElement>("[data-from]")].map((element) => {
    const rect = element.getBoundingClientRect();
    const from = Number(element.dataset.from);
    const spacer = element.dataset.count !== undefined;
    const key = order[from];
    // Kept for the row's spacer once it leaves the window.
    if (!spacer && key !== undefined && rect.height > 0) heights.set(key, rect.height);
    return {
      from,
      count: spacer ? Number(element.dataset.count) : 1,
      top: rect.top,
      height: rect.height,
    };
  });
}

function viewOf(scroller: HTMLElement | null) {
  if (scroller === null) {
    return { top: 0, bottom: window.innerHeight, scrollTop: window.scrollY };
  }
  const rect = scroller.getBoundingClientRect();
  return { top: rect.top, bottom: rect.bottom, scrollTop: scroller.scrollTop };
}

export interface DrawnRows {
  window: RowWindow;
  /** The focused position when it lies outside the window (drawn on its own), else -1. */
  pinned: number;
  /** The height of a spacer standing for the undrawn positions [from, to). */
  spacerHeight(from: number, to: number): number;
}

/**
 * The drawn rows of the list `order` (row keys in keyboard order) whose rows and spacers are
 * inside `list`, marked with `data-from` (and `data-count` for a spacer). The element is passed
 * itself (held in state by a callback ref), as the list may be drawn only after the view.
 */
export function useRowWindow(
  order: readonly string[],
  focusedAt: number,
  list: HTMLElement | null,
): DrawnRows {
  const total = order.length;
  const [held, setHeld] = useState(() => windowAround(Math.max(0, focusedAt), total));
  const [seenFocus, setSeenFocus] = useState(focusedAt);
  let win = fitWindow(held, total);
  // A focus moved outside the window moves the window in the same render: the row is drawn in
  // the commit that outlines it, and scrolls into view from there.
  if (focusedAt !== seenFocus) {
    setSeenFocus(focusedAt);
    if (focusedAt >= 0 && (focusedAt < win.start || focusedAt >= win.end)) {
      win = windowAround(focusedAt, total);
      setHeld(win);
    }
  }

  const latest = useRef({ win, total, order });
  const budget = useRef<MoveBudget>({ place: Number.NaN, left: 0 });
  /** Each drawn row's height as last drawn, by key; forgotten when the list's width changes. */
  const drawnHeights = useRef(new Map<string, number>());
  const [widthSeen, setWidthSeen] = useState<number | null>(null);
  const frame = useRef<number | null>(null);
  const check = useRef<() => void>(() => {});
  useLayoutEffect(() => {
    latest.current = { win, total, order };
  });

  useEffect(() => {
    const element = list;
    if (!element) return;
    const scroller = scrollerOf(element);
    check.current = () => {
      if (frame.current !== null) return;
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        const { win: now, total: count, order: keys } = latest.current;
        // Measured here, where the frame lays the page out anyway, not in the commit, where
        // reading a row's size would lay out the whole list a second time.
        const spans = spansIn(element, keys, drawnHeights.current);
        const move = nextMove(spans, viewOf(scroller), now, count, budget.current);
        if (move === null) return;
        budget.current = move.budget;
        setHeld(move.win);
      });
    };
    const target: HTMLElement | Window = scroller ?? window;
    const onChange = () => check.current();
    const onResize = () => {
      // Rows of another width wrap otherwise: the heights they were drawn at no longer hold.
      const width = element.getBoundingClientRect().width;
      setWidthSeen((seen) => {
        if (seen !== null && seen !== width) drawnHeights.current = new Map();
        return width;
      });
      check.current();
    };
    target.addEventListener("scroll", onChange, { passive: true });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onResize);
    resize?.observe(scroller ?? document.documentElement);
    check.current();
    return () => {
      target.removeEventListener("scroll", onChange);
      resize?.disconnect();
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
      check.current = () => {};
    };
  }, [list]);

  // Each drawn change is checked once more, next frame.
  useLayoutEffect(() => {
    check.current();
  });

  const heightOf = useCallback(
    (from: number, to: number) => spacerHeight(order.slice(from, to), drawnHeights.current),
    // A new width forgets the drawn heights: every spacer is drawn again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [order, widthSeen],
  );
  const pinned = focusedAt >= 0 && (focusedAt < win.start || focusedAt >= win.end) ? focusedAt : -1;
  return { window: win, pinned, spacerHeight: heightOf };
}
