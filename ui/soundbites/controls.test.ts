import { describe, expect, it } from "vitest";
import {
  analyzingText,
  dragThumb,
  moveFocus,
  trackFraction,
  typedMax,
  typedMin,
  valueAtFraction,
} from "./controls";

describe("duration fields", () => {
  it.each([
    { text: "2", min: 3 },
    { text: "12", min: 12 },
    { text: "45", min: 30 },
    { text: "7.6", min: 8 },
    { text: "", min: 5 },
    { text: "abc", min: 5 },
  ])("Min typed as '$text' with max 30 gives $min", ({ text, min }) => {
    expect(typedMin(text, 5, 30)).toBe(min);
  });

  it.each([
    { text: "90", max: 60 },
    { text: "40", max: 40 },
    { text: "4", max: 5 },
    { text: "-", max: 30 },
  ])("Max typed as '$text' with min 5 gives $max", ({ text, max }) => {
    expect(typedMax(text, 30, 5)).toBe(max);
  });
});

describe("range slider", () => {
  it.each([
    { value: 3, fraction: 0 },
    { value: 60, fraction: 1 },
    { value: 31.5, fraction: 0.5 },
  ])("places $value at $fraction of the track", ({ value, fraction }) => {
    expect(trackFraction(value)).toBeCloseTo(fraction, 12);
  });

  it.each([
    { fraction: -0.2, value: 3 },
    { fraction: 0, value: 3 },
    { fraction: 0.5, value: 32 }, // 31.5 rounds up
    { fraction: 0.1, value: 9 }, // 8.7
    { fraction: 1.4, value: 60 },
    { fraction: Number.NaN, value: 3 },
  ])("reads the pointer at $fraction as $value", ({ fraction, value }) => {
    expect(valueAtFraction(fraction)).toBe(value);
  });

  it("rounds to the step", () => {
    expect(valueAtFraction(0.1, { min: 0, max: 100, step: 5 })).toBe(10);
    expect(valueAtFraction(0.13, { min: 0, max: 100, step: 5 })).toBe(15);
  });

  it.each([
    { thumb: "low" as const, value: 12, pair: [12, 30] },
    { thumb: "low" as const, value: 40, pair: [29, 30] },
    { thumb: "high" as const, value: 50, pair: [5, 50] },
    { thumb: "high" as const, value: 3, pair: [5, 6] },
  ])("keeps the thumbs a step apart when $thumb goes to $value", ({ thumb, value, pair }) => {
    expect(dragThumb([5, 30], thumb, value)).toEqual(pair);
  });
});

describe("keyboard focus", () => {
  it.each([
    { focused: -1, key: "ArrowDown" as const, next: 0 },
    { focused: -1, key: "ArrowUp" as const, next: 0 },
    { focused: 0, key: "ArrowDown" as const, next: 1 },
    { focused: 2, key: "ArrowDown" as const, next: 2 },
    { focused: 0, key: "ArrowUp" as const, next: 0 },
    { focused: 2, key: "ArrowUp" as const, next: 1 },
    { focused: 7, key: "ArrowDown" as const, next: 2 },
    { focused: 7, key: "ArrowUp" as const, next: 1 },
  ])("$key from $focused over three rows gives $next", ({ focused, key, next }) => {
    expect(moveFocus(focused, 3, key)).toBe(next);
  });

  it("has no row to focus in an empty list", () => {
    expect(moveFocus(-1, 0, "ArrowDown")).toBe(-1);
  });
});

describe("analyzing text", () => {
  it.each([
    { count: 1, text: "Identifying soundbites across 1 transcript..." },
    { count: 3, text: "Identifying soundbites across 3 transcripts..." },
  ])("for $count", ({ count, text }) => {
    expect(analyzingText(count)).toBe(text);
  });
});
