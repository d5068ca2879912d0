import { describe, expect, it } from "vitest";
import { aheadOf } from "./ahead";
import type { PlayRequest } from "./media";

function row(key: string, startTime: number, endTime: number, mediaFilePath = "/m/a.mp4") {
  return { key, mediaFilePath, startTime, endTime, title: key };
}

const ROWS: (PlayRequest | null)[] = [
  row("a", 0, 5),
  row("b", 5, 9),
  null, // a row with nothing to play
  row("d", 12, 15, ""), // no media file
  row("e", 20, 20), // no length
  row("f", 30, 631), // longer than the core cuts
  row("g", 40, 45),
  row("h", 40, 45, "/m/a.mp4"), // the same range as g, another row
];

describe("aheadOf", () => {
  it.each([
    ["the first row: itself and the next", 0, ["a", "b"]],
    ["a middle row: itself, the next, then the previous", 1, ["b", "a"]],
    ["a row with nothing to play: its neighbours", 2, ["b"]],
    ["rows without a file, length or a cut the core allows are left out", 4, []],
    ["a range asked once when two rows share it", 6, ["g"]],
    ["the last row: itself and the previous", 7, ["h"]],
    ["past the end: nothing", 9, []],
  ])("%s", (_, index, keys) => {
    expect(aheadOf((at) => ROWS[at], index).map((r) => r.key)).toEqual(keys);
  });

  it("asks only for the rows it needs", () => {
    const asked: number[] = [];
    aheadOf((at) => {
      asked.push(at);
      return ROWS[at];
    }, 1);
    expect(asked).toEqual([1, 2, 0]);
  });
});
