// Which rows of a long list are drawn: a window of positions around the row at the top of the
// scrolled view, plus the focused row wherever it is. The undrawn rows stand as spacers: a row
// drawn before at the height it was drawn, any other at a fixed estimate. A spacer's height
// thus changes only for rows that were drawn since, never for all rows at once: a window placed
// from one layout lands where that layout put it, and rows leaving the window leave the rows
// in view where they were.

export interface RowWindow {
  /** First drawn position. */
  start: number;
  /** One past the last drawn position. */
  end: number;
}

export interface WindowSizes {
  /** Rows drawn above the anchor row, so a short scroll up finds them drawn. */
  before: number;
  /** Rows drawn from the anchor row down: about three screenfuls of rows a line or two high. */
  after: number;
}

export const ROW_WINDOW: WindowSizes = { before: 10, after: 30 };

/** The height an undrawn row never drawn stands for: a soundbite of two or three lines. */
export const ROW_ESTIMATE_PX = 140;

/**
 * Window moves allowed for one scrolled place before the list waits for the next scroll: rows
 * far from the estimate may need a second look, never an endless chain.
 */
export const MOVES_PER_PLACE = 3;

/** The window that draws `anchor` with `sizes.before` rows above it, within `total` rows. */
export function windowAround(anchor: number, total: number, sizes = ROW_WINDOW): RowWindow {
  const size = sizes.before + sizes.after;
  const start = Math.max(0, Math.min(anchor - sizes.before, total - size));
  return { start, end: Math.min(total, start + size) };
}

/** The window clamped to a list that may have shrunk (a filter) or grown. */
export function fitWindow(win: RowWindow, total: number, sizes = ROW_WINDOW): RowWindow {
  return windowAround(win.start + sizes.before, total, sizes);
}

/** The height of the undrawn rows `keys`: as last drawn, or `estimate` for one never drawn. */
export function spacerHeight(
  keys: readonly string[],
  drawnHeights: ReadonlyMap<string, number>,
  estimate = ROW_ESTIMATE_PX,
): number {
  let height = 0;
  for (const key of keys) height += drawnHeights.get(key) ?? estimate;
  return height;
}

/** A run of drawn positions or a spacer standing for undrawn ones, [from, to). */
export interface Piece {
  kind: "rows" | "gap";
  from: number;
  to: number;
}

/**
 * The pieces of the positions [from, to) (one group of the list): the rows of the window and
 * the `pinned` row (the focused one, kept drawn while scrolled away) drawn, the rest as gaps.
 */
export function piecesOf(from: number, to: number, win: RowWindow, pinned: number): Piece[] {
  const drawn = (at: number) => (at >= win.start && at < win.end) || at === pinned;
  const pieces: Piece[] = [];
  for (let at = from; at < to;) {
    const kind = drawn(at) ? "rows" : "gap";
    let next = at + 1;
    if (kind === "rows") {
      while (next < to && drawn(next)) next++;
    } else {
      // Jump over the undrawn run at once: a group may hold thousands of rows.
      const stops = [to, win.start, win.end, pinned, pinned + 1].filter((s) => s > at);
      next = Math.min(...stops);
      while (next < to && !drawn(next)) next++;
    }
    pieces.push({ kind, from: at, to: next });
    at = next;
  }
  return pieces;
}

/** A drawn row (count 1) or a spacer standing for `count` rows, in document order. */
export interface Span {
  from: number;
  count: number;
  top: number;
  height: number;
}

/** Where the view's top edge is: the row there and how far into that row. */
export interface Anchor {
  row: number;
  /** Pixels from the row's top to the view's top edge. */
  into: number;
  /** Whether the row at the edge is undrawn (the view shows a spacer there). */
  inGap: boolean;
}

/**
 * The row at the scrolled view's top edge `viewTop` (the spans' coordinates): within a spacer,
 * the rows it stands for are taken at the spacer's even height per row.
 */
export function anchorAt(spans: readonly Span[], viewTop: number): Anchor {
  for (const span of spans) {
    if (span.top + span.height <= viewTop) continue;
    const into = Math.max(0, viewTop - span.top);
    if (span.count <= 1) return { row: span.from, into, inGap: false };
    const each = span.height / span.count;
    const row = each > 0 ? Math.min(span.count - 1, Math.floor(into / each)) : 0;
    return { row: span.from + row, into: into - row * each, inGap: true };
  }
  const last = spans[spans.length - 1];
  if (last === undefined) return { row: 0, into: 0, inGap: false };
  return { row: last.from + last.count - 1, into: 0, inGap: last.count > 1 };
}

/** Whether a spacer shows within `margin` pixels of the view [viewTop, viewBottom). */
export function gapNear(
  spans: readonly Span[],
  viewTop: number,
  viewBottom: number,
  margin: number,
): boolean {
  return spans.some(
    (span) =>
      span.count > 1 && span.top < viewBottom + margin && span.top + span.height > viewTop - margin,
  );
}

/** Window moves left for the scrolled place `place`. */
export interface MoveBudget {
  place: number;
  left: number;
}

/**
 * One more window move for the view scrolled to `scrollTop`, or null when this place has had
 * its moves: a new place (the user scrolled) starts a new budget.
 */
export function spendMove(
  budget: MoveBudget,
  scrollTop: number,
  limit = MOVES_PER_PLACE,
): MoveBudget | null {
  const samePlace = Math.abs(scrollTop - budget.place) < 1;
  if (!samePlace) return { place: scrollTop, left: limit - 1 };
  return budget.left > 0 ? { place: budget.place, left: budget.left - 1 } : null;
}

/** The scrolled view in the spans' coordinates. */
export interface View {
  top: number;
  bottom: number;
  scrollTop: number;
}

export interface Move {
  win: RowWindow;
  budget: MoveBudget;
}

/**
 * The window move the drawn layout `spans` asks for, or null: none while every row within half
 * a view of the shown part is drawn, the window already there, or this place's moves spent.
 */
export function nextMove(
  spans: readonly Span[],
  view: View,
  win: RowWindow,
  total: number,
  budget: MoveBudget,
  sizes = ROW_WINDOW,
): Move | null {
  const margin = (view.bottom - view.top) / 2;
  if (!gapNear(spans, view.top, view.bottom, margin)) return null;
  const anchor = anchorAt(spans, view.top);
  const next = windowAround(anchor.row, total, sizes);
  if (next.start === win.start && next.end === win.end) return null;
  const spent = spendMove(budget, view.scrollTop);
  return spent === null ? null : { win: next, budget: spent };
}
