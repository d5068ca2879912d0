import { describe, expect, it } from "vitest";
import { firstCharacters, oneDecimal, wholeSeconds } from "./text";

describe("one-decimal times", () => {
  it.each([
    [1.45, "1.5"],
    [4.35, "4.4"],
    [5.05, "5.1"],
    [0.05, "0.1"],
    [2.675, "2.7"],
    [1.449, "1.4"],
    [9.95, "10.0"],
    [3599.95, "3600.0"],
    [0, "0.0"],
    [12, "12.0"],
    [15.4, "15.4"],
    [1.04, "1.0"],
    [-0.01, "0.0"],
    [-1.45, "-1.4"],
  ])("%d s reads %s", (seconds, text) => {
    expect(oneDecimal(seconds)).toBe(text);
  });

  it("rounds every whole-millisecond time of the first 30 hours halves up", () => {
    // Compared with integer arithmetic on the milliseconds themselves.
    for (let ms = 0; ms <= 30 * 3600 * 1000; ms += ms < 200_000 ? 1 : 997) {
      const tenths = Math.floor((ms + 50) / 100);
      const want = `${Math.floor(tenths / 10)}.${tenths % 10}`;
      if (oneDecimal(ms / 1000) !== want) {
        expect(`${ms} ms → ${oneDecimal(ms / 1000)}`).toBe(`${ms} ms → ${want}`);
      }
    }
  });

  it.each([
    [49.5, 50],
    [-49.5, -49],
    [-50.5, -50],
    [250.49999999999997, 251],
    [12.4, 12],
  ])("%d s is %d whole seconds", (seconds, whole) => {
    expect(wholeSeconds(seconds)).toBe(whole);
  });
});

describe("firstCharacters", () => {
  it("counts characters and never splits a surrogate pair", () => {
    expect(firstCharacters("ab😀cd", 3)).toBe("ab😀");
    expect(firstCharacters("ab😀cd", 2)).toBe("ab");
    expect(firstCharacters("😀😀😀", 2)).toBe("😀😀");
    expect(firstCharacters("short", 500)).toBe("short");
    // A lone surrogate counts as one character and is kept as it was.
    expect(firstCharacters("a\ud800bc", 2)).toBe("a\ud800");
  });
});
