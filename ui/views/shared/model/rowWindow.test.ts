import { describe, expect, it } from "vitest";
import {
  anchorAt,
  fitWindow,
  nextMove,
  piecesOf,
  ROW_WINDOW,
  spacerHeight,
  spendMove,
  windowAround,
  type RowWindow,
  type Span,
} from "./rowWindow";

const sizes = { before: 2, after: 6 };

describe("row window", () => {
  it.each([
    ["at the top", 0, 100, { start: 0, end: 8 }],
    ["in the middle", 50, 100, { start: 48, end: 56 }],
    ["at the last row", 99, 100, { start: 92, end: 100 }],
    ["in a list shorter than a window", 3, 5, { start: 0, end: 5 }],
    ["in an empty list", 0, 0, { start: 0, end: 0 }],
  ])("draws the anchor row %s", (_, anchor, total, expected) => {
    expect(windowAround(anchor, total, sizes)).toEqual(expected);
  });

  it("keeps its place when the list shrinks under it or grows", () => {
    expect(fitWindow({ start: 90, end: 98 }, 20, sizes)).toEqual({ start: 12, end: 20 });
    expect(fitWindow({ start: 10, end: 18 }, 3, sizes)).toEqual({ start: 0, end: 3 });
    expect(fitWindow({ start: 10, end: 15 }, 100, sizes)).toEqual({ start: 10, end: 18 });
  });

  it.each([
    ["a group before the window", 0, 10, -1, [["gap", 0, 10]]],
    [
      "a group holding the window",
      10,
      40,
      -1,
      [
        ["gap", 10, 20],
        ["rows", 20, 28],
        ["gap", 28, 40],
      ],
    ],
    [
      "a group starting inside it",
      25,
      30,
      -1,
      [
        ["rows", 25, 28],
        ["gap", 28, 30],
      ],
    ],
    [
      "the focused row far below",
      10,
      40,
      35,
      [
        ["gap", 10, 20],
        ["rows", 20, 28],
        ["gap", 28, 35],
        ["rows", 35, 36],
        ["gap", 36, 40],
      ],
    ],
    [
      "the focused row next to it",
      20,
      30,
      28,
      [
        ["rows", 20, 29],
        ["gap", 29, 30],
      ],
    ],
    [
      "the focused row alone",
      100,
      103,
      100,
      [
        ["rows", 100, 101],
        ["gap", 101, 103],
      ],
    ],
    ["an empty group", 5, 5, -1, []],
  ])("cuts %s into rows and gaps", (_, from, to, pinned, expected) => {
    const win: RowWindow = { start: 20, end: 28 };
    const pieces = piecesOf(from, to, win, pinned).map((p) => [p.kind, p.from, p.to]);
    expect(pieces).toEqual(expected);
  });

  it("finds the row at the view's top edge and how far into it, in rows and in spacers", () => {
    // A spacer for rows 0-9 (10 px each), rows 10 and 11 drawn (30 px), a spacer for 12-19.
    const spans: Span[] = [
      { from: 0, count: 10, top: -100, height: 100 },
      { from: 10, count: 1, top: 0, height: 30 },
      { from: 11, count: 1, top: 30, height: 30 },
      { from: 12, count: 8, top: 60, height: 80 },
    ];
    expect(anchorAt(spans, -100)).toEqual({ row: 0, into: 0, inGap: true });
    expect(anchorAt(spans, -45)).toEqual({ row: 5, into: 5, inGap: true });
    expect(anchorAt(spans, 0)).toEqual({ row: 10, into: 0, inGap: false });
    expect(anchorAt(spans, 45)).toEqual({ row: 11, into: 15, inGap: false });
    expect(anchorAt(spans, 135)).toEqual({ row: 19, into: 5, inGap: true });
    // Scrolled past the list; the list still below the view's top.
    expect(anchorAt(spans, 500)).toEqual({ row: 19, into: 0, inGap: true });
    expect(anchorAt(spans, -400)).toEqual({ row: 0, into: 0, inGap: true });
    expect(anchorAt([], 0)).toEqual({ row: 0, into: 0, inGap: false });
  });

  it("moves a bounded number of times for one scrolled place, again after a scroll", () => {
    let budget = spendMove({ place: Number.NaN, left: 0 }, 500, 3);
    expect(budget).toEqual({ place: 500, left: 2 });
    budget = spendMove(budget!, 500, 3);
    budget = spendMove(budget!, 500.4, 3);
    expect(budget).toEqual({ place: 500, left: 0 });
    expect(spendMove(budget!, 500, 3)).toBeNull();
    expect(spendMove(budget!, 620, 3)).toEqual({ place: 620, left: 2 });
  });
});

// A list laid out as a browser would: a 600 px view, rows of their own heights, undrawn rows as
// spacers (a row drawn before at its drawn height, others at `estimate`); the scroll offset kept
// within the content, as browsers keep it. Drawing the window notes its rows' heights.
function layout(
  heights: readonly number[],
  drawn: Map<string, number>,
  win: RowWindow,
  estimate: number,
  scrollTop: number,
) {
  const keys = heights.map((_, i) => `r${i}`);
  const spans: Span[] = [];
  let top = 0;
  const push = (from: number, count: number, height: number) => {
    spans.push({ from, count, top, height });
    top += height;
  };
  if (win.start > 0) push(0, win.start, spacerHeight(keys.slice(0, win.start), drawn, estimate));
  for (let at = win.start; at < win.end; at++) push(at, 1, heights[at] ?? 0);
  if (win.end < heights.length) {
    push(win.end, heights.length - win.end, spacerHeight(keys.slice(win.end), drawn, estimate));
  }
  for (let at = win.start; at < win.end; at++) drawn.set(`r${at}`, heights[at] ?? 0);
  const place = Math.max(0, Math.min(scrollTop, top - 600));
  return { spans: spans.map((s) => ({ ...s, top: s.top - place })), scrollTop: place };
}

const rowAtTop = (spans: readonly Span[]) => {
  const row = spans.find((s) => s.count === 1 && s.top + s.height > 0);
  return row && [row.from, row.top];
};

describe("row window following a scrolled view", () => {
  const total = 3000;
  const estimate = 110;
  const sizes = ROW_WINDOW;
  const cases: [string, (i: number) => number][] = [
    ["short rows", () => 35],
    ["tall rows", () => 320],
    ["rows of every height", (i) => [30, 400, 90, 60, 250][i % 5] ?? 0],
  ];

  it("sizes a spacer from the rows' drawn heights, the estimate for the others", () => {
    const drawn = new Map([
      ["a", 40],
      ["c", 70],
    ]);
    expect(spacerHeight(["a", "b", "c"], drawn, 50)).toBe(160);
    expect(spacerHeight([], drawn, 50)).toBe(0);
  });

  it.each(cases)("settles on drawn rows under the view within its moves (%s)", (_, height) => {
    const heights = Array.from({ length: total }, (_, i) => height(i));
    for (const target of [0, 40_000, 150_000, 329_000, 10_000_000]) {
      const drawn = new Map<string, number>();
      let win = windowAround(0, total, sizes);
      let budget = { place: Number.NaN, left: 0 };
      let scrollTop = layout(heights, drawn, win, estimate, 0).scrollTop + target;
      let moves = 0;
      for (;;) {
        const laid = layout(heights, drawn, win, estimate, scrollTop);
        scrollTop = laid.scrollTop;
        const view = { top: 0, bottom: 600, scrollTop };
        const move = nextMove(laid.spans, view, win, total, budget, sizes);
        if (move === null) break;
        moves += 1;
        expect(moves).toBeLessThanOrEqual(3);
        win = move.win;
        budget = move.budget;
      }
      // Everything the view shows is drawn rows.
      const { spans } = layout(heights, drawn, win, estimate, scrollTop);
      const shown = spans.filter((s) => s.top < 600 && s.top + s.height > 0);
      expect(shown.length).toBeGreaterThan(0);
      expect(shown.filter((s) => s.count > 1)).toEqual([]);
    }
  });

  it.each(cases)(
    "leaves the rows in view in place while scrolled down a step at a time (%s)",
    (_, height) => {
      const heights = Array.from({ length: total }, (_, i) => height(i));
      const drawn = new Map<string, number>();
      let win = windowAround(0, total, sizes);
      let budget = { place: Number.NaN, left: 0 };
      let moved = 0;
      for (let scrollTop = 0; scrollTop < 60_000; scrollTop += 250) {
        const laid = layout(heights, drawn, win, estimate, scrollTop);
        const move = nextMove(laid.spans, { top: 0, bottom: 600, scrollTop }, win, total, budget);
        if (move === null) continue;
        moved += 1;
        const before = rowAtTop(laid.spans);
        win = move.win;
        budget = move.budget;
        // The same row at the same place once the moved window is drawn: nothing jumps.
        const after = layout(heights, drawn, win, estimate, scrollTop);
        const same = after.spans.find((s) => s.count === 1 && s.from === before?.[0]);
        expect([same?.from, same?.top]).toEqual(before);
        expect(
          after.spans.filter((s) => s.count > 1 && s.top < 600 && s.top + s.height > 0),
        ).toEqual([]);
      }
      expect(moved).toBeGreaterThan(3);
    },
  );
});
