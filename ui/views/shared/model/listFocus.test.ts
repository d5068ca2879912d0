import { describe, expect, it } from "vitest";
import { focusOrder, moveFocus, moveOfKey, type FocusMove } from "./listFocus";

const order = ["a", "b", "c"];

describe("moveFocus", () => {
  it.each<[string | null, FocusMove, string]>([
    [null, "next", "a"],
    [null, "previous", "a"],
    [null, "first", "a"],
    [null, "last", "c"],
    ["a", "next", "b"],
    ["b", "previous", "a"],
    ["c", "next", "c"],
    ["a", "previous", "a"],
    ["b", "first", "a"],
    ["b", "last", "c"],
    // A key that left the list (its group collapsed) counts as nothing focused.
    ["gone", "next", "a"],
    ["gone", "previous", "a"],
  ])("from %s, %s focuses %s", (focused, move, expected) => {
    expect(moveFocus(order, focused, move)).toBe(expected);
  });

  it("focuses nothing in an empty list", () => {
    expect(moveFocus([], "a", "next")).toBeNull();
    expect(moveFocus([], null, "last")).toBeNull();
  });
});

describe("focusOrder", () => {
  it("puts a focusable group before its items and leaves out a collapsed group's items", () => {
    expect(
      focusOrder([
        { key: "s1", expanded: true, items: ["c1", "c2"] },
        { key: "s2", expanded: false, items: ["c3"] },
        { key: "s3", expanded: true, items: [] },
      ]),
    ).toEqual(["s1", "c1", "c2", "s2", "s3"]);
  });

  it("lists only the items of groups that take no focus themselves", () => {
    expect(
      focusOrder([
        { expanded: true, items: ["r1"] },
        { expanded: false, items: ["r2"] },
        { expanded: true, items: ["r3", "r4"] },
      ]),
    ).toEqual(["r1", "r3", "r4"]);
  });
});

describe("moveOfKey", () => {
  it.each([
    ["ArrowDown", "next"],
    ["ArrowUp", "previous"],
    ["Home", "first"],
    ["End", "last"],
    ["Enter", null],
    ["p", null],
  ])("%s → %s", (key, move) => {
    expect(moveOfKey(key)).toBe(move);
  });
});
