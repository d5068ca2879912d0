// Which rows of a long list are drawn: a window of positions around the row at the top of the
// scrolled view (or the focused row), the rows before and after it stood in for by spacers of
// their measured (or estimated) height.

export interface RowWindow {
  /** First drawn position. */
  start: number;
  /** One past the last drawn position. */
  end: number;
}

export interface WindowSizes {
  /** Rows drawn above the anchor row, so a short scroll up finds them drawn. */
  before: number;
  /** Rows drawn from the anchor row down: a few screenfuls. */
  after: number;
  /** Rows that must stay drawn below the anchor before the window moves. */
  margin: number;
}

export const ROW_WINDOW: WindowSizes = { before: 15, after: 45, margin: 15 };

/** The window that draws `anchor` with `sizes.before` rows above it, within `total` rows. */
export function windowAround(anchor: number, total: number, sizes = ROW_WINDOW): RowWindow {
  const size = sizes.before + sizes.after;
  const start = Math.max(0, Math.min(anchor - sizes.before, total - size));
  return { start, end: Math.min(total, start + size) };
}

/** The window clamped to a list that may have shrunk (a filter) or grown. */
export function fitWindow(win: RowWindow, total: number, sizes = ROW_WINDOW): RowWindow {
  const size = sizes.before + sizes.after;
  const start = Math.max(0, Math.min(win.start, total - size));
  return { start, end: Math.min(total, start + size) };
}

/** Whether the window still draws `anchor` and enough rows around it. */
export function windowHolds(win: RowWindow, anchor: number, total: number, sizes = ROW_WINDOW) {
  const above = win.start === 0 || anchor - win.start >= Math.min(sizes.before, sizes.margin) / 2;
  const below = win.end >= total || win.end - anchor >= sizes.margin;
  return anchor >= win.start && anchor < win.end && above && below;
}

/** A drawn row (count 1) or a spacer standing in for `count` rows, in document order. */
export interface Span {
  from: number;
  count: number;
  top: number;
  height: number;
}

/**
 * The position of the row at the scrolled view's top edge `viewTop` (the same coordinates as
 * the spans'): within a spacer, the rows it stands for are taken as of even height.
 */
export function anchorAt(spans: readonly Span[], viewTop: number): number {
  for (const span of spans) {
    if (span.top + span.height <= viewTop) continue;
    const into = Math.max(0, viewTop - span.top);
    const each = span.height / Math.max(1, span.count);
    const row = each > 0 ? Math.floor(into / each) : 0;
    return span.from + Math.min(span.count - 1, row);
  }
  const last = spans[spans.length - 1];
  return last === undefined ? 0 : last.from + last.count - 1;
}

/** The height of the rows `keys` stand for: measured ones as measured, others as `estimate`. */
export function spanHeight(
  keys: readonly string[],
  measured: ReadonlyMap<string, number>,
  estimate: number,
): number {
  let height = 0;
  for (const key of keys) height += measured.get(key) ?? estimate;
  return height;
}
