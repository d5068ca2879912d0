import { describe, expect, it } from "vitest";
import { anchorAt, fitWindow, spanHeight, windowAround, windowHolds, type Span } from "./rowWindow";

const sizes = { before: 2, after: 6, margin: 3 };

describe("row window", () => {
  it.each([
    ["at the top", 0, 100, { start: 0, end: 8 }],
    ["in the middle", 50, 100, { start: 48, end: 56 }],
    ["at the last row", 99, 100, { start: 92, end: 100 }],
    ["in a list shorter than a window", 3, 5, { start: 0, end: 5 }],
    ["in an empty list", 0, 0, { start: 0, end: 0 }],
  ])("draws the anchor row %s", (_, anchor, total, expected) => {
    const win = windowAround(anchor, total, sizes);
    expect(win).toEqual(expected);
    if (total > 0) expect(anchor >= win.start && anchor < win.end).toBe(true);
  });

  it("keeps its place when the list shrinks under it or grows", () => {
    expect(fitWindow({ start: 90, end: 98 }, 20, sizes)).toEqual({ start: 12, end: 20 });
    expect(fitWindow({ start: 10, end: 18 }, 3, sizes)).toEqual({ start: 0, end: 3 });
    expect(fitWindow({ start: 10, end: 15 }, 100, sizes)).toEqual({ start: 10, end: 18 });
  });

  it.each([
    ["the anchor well inside", 4, true],
    ["too few rows left below", 10, false],
    ["the anchor above the window", 1, false],
    ["the anchor below the window", 12, false],
  ])("holds with %s", (_, anchor, holds) => {
    expect(windowHolds({ start: 2, end: 12 }, anchor, 100, sizes)).toBe(holds);
  });

  it("holds at the list's ends with fewer rows around the anchor", () => {
    expect(windowHolds({ start: 0, end: 8 }, 0, 100, sizes)).toBe(true);
    expect(windowHolds({ start: 92, end: 100 }, 99, 100, sizes)).toBe(true);
  });

  it("finds the row at the view's top edge in rows and in spacers", () => {
    // A spacer for rows 0-9 (10 px each), rows 10 and 11 drawn (30 px), a spacer for 12-19.
    const spans: Span[] = [
      { from: 0, count: 10, top: -100, height: 100 },
      { from: 10, count: 1, top: 0, height: 30 },
      { from: 11, count: 1, top: 30, height: 30 },
      { from: 12, count: 8, top: 60, height: 80 },
    ];
    expect(anchorAt(spans, -100)).toBe(0);
    expect(anchorAt(spans, -45)).toBe(5);
    expect(anchorAt(spans, -1)).toBe(9);
    expect(anchorAt(spans, 0)).toBe(10);
    expect(anchorAt(spans, 45)).toBe(11);
    expect(anchorAt(spans, 135)).toBe(19);
    // Scrolled past the list; the list still below the view's top.
    expect(anchorAt(spans, 500)).toBe(19);
    expect(anchorAt(spans, -400)).toBe(0);
    expect(anchorAt([], 0)).toBe(0);
  });

  it("sizes a spacer from the measured rows and an estimate for the others", () => {
    const measured = new Map([
      ["a", 40],
      ["c", 70],
    ]);
    expect(spanHeight(["a", "b", "c"], measured, 50)).toBe(160);
    expect(spanHeight([], measured, 50)).toBe(0);
  });
});
