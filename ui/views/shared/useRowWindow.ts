// A long list drawn as a window of rows around what is shown; the rows above and below stand as
// spacers of a fixed height per row, so the scrollbar covers the whole list and a drag to any
// place draws the rows there. The focused row is always drawn, so the keyboard reaches every
// row. The window is checked after each scroll, resize and drawn change, at most once a frame,
// and moves a bounded number of times per scrolled place.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  fitWindow,
  nextMove,
  windowAround,
  type Anchor,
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
}

/**
 * The drawn rows of a list of `total` rows whose rows and spacers are inside `list`, marked
 * with `data-from` (and `data-count` for a spacer). The element is passed itself (held in state
 * by a callback ref), as the list may be drawn only after the view.
 */
export function useRowWindow(
  total: number,
  focusedAt: number,
  list: HTMLElement | null,
): DrawnRows {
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

  const latest = useRef({ win, total });
  const budget = useRef<MoveBudget>({ place: Number.NaN, left: 0 });
  /** The row to put back at the view's top edge once a moved window is drawn. */
  const keep = useRef<Anchor | null>(null);
  const frame = useRef<number | null>(null);
  const check = useRef<() => void>(() => {});
  useLayoutEffect(() => {
    latest.current = { win, total };
  });

  useEffect(() => {
    const element = list;
    if (!element) return;
    const scroller = scrollerOf(element);
    check.current = () => {
      if (frame.current !== null) return;
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        const { win: now, total: count } = latest.current;
        const move = nextMove(spansIn(element), viewOf(scroller), now, count, budget.current);
        if (move === null) return;
        budget.current = move.budget;
        keep.current = move.anchor;
        setHeld(move.win);
      });
    };
    const target: HTMLElement | Window = scroller ?? window;
    const onChange = () => check.current();
    target.addEventListener("scroll", onChange, { passive: true });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onChange);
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

  // Once a moved window is drawn, the row that was at the view's top edge goes back there (its
  // rows above were estimated before); then the new layout is checked once more, next frame.
  const { start, end } = win;
  useLayoutEffect(() => {
    const anchor = keep.current;
    keep.current = null;
    if (list && anchor) {
      const scroller = scrollerOf(list);
      const row = list.querySelector<HTMLElement>(`[data-from="${anchor.row}"]:not([data-count])`);
      if (row) {
        const view = viewOf(scroller);
        const shift = row.getBoundingClientRect().top + anchor.into - view.top;
        if (Math.abs(shift) >= 1) {
          if (scroller) scroller.scrollTop += shift;
          else window.scrollBy(0, shift);
          // A scroll of the list's own making spends this place's budget, not a new one.
          budget.current = { ...budget.current, place: viewOf(scroller).scrollTop };
        }
      }
    }
    check.current();
  }, [list, start, end, total]);

  const pinned = focusedAt >= 0 && (focusedAt < win.start || focusedAt >= win.end) ? focusedAt : -1;
  return { window: win, pinned };
}
