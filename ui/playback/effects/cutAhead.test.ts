import { afterEach, describe, expect, it, vi } from "vitest";
import { aheadCutter } from "./cutAhead";

const ranges = [
  { key: "b", mediaFilePath: "/m/Ana & Bo.mp4", startTime: 5.12345, endTime: 9, title: "b" },
  { key: "c", mediaFilePath: "/m/Ana & Bo.mp4", startTime: 9, endTime: 12.5, title: "c" },
  { key: "a", mediaFilePath: "/m/Ana & Bo.mp4", startTime: 0, endTime: 5.12345, title: "a" },
];

afterEach(() => {
  vi.restoreAllMocks();
});

describe("aheadCutter", () => {
  it("asks in order, the first starting a new line, times as the press sends them", async () => {
    const calls: unknown[] = [];
    const cut = aheadCutter((args) => {
      calls.push(args);
      return Promise.resolve(null);
    });
    await cut(ranges);
    expect(calls).toEqual([
      { path: "/m/Ana & Bo.mp4", start: 5.123, end: 9, first: true },
      { path: "/m/Ana & Bo.mp4", start: 9, end: 12.5, first: false },
      { path: "/m/Ana & Bo.mp4", start: 0, end: 5.123, first: false },
    ]);
  });

  it("does not ask again for the same ranges in a row, nor for none", async () => {
    const calls: unknown[] = [];
    const cut = aheadCutter((args) => {
      calls.push(args);
      return Promise.resolve(null);
    });
    await cut(ranges);
    await cut([...ranges]);
    await cut([]);
    expect(calls).toHaveLength(3);
    await cut(ranges.slice(1));
    await cut(ranges);
    expect(calls).toHaveLength(3 + 2 + 3);
  });

  it("goes on past a refusal and only logs it", async () => {
    const debug = vi.spyOn(console, "debug").mockImplementation(() => {});
    const calls: boolean[] = [];
    const cut = aheadCutter((args) => {
      calls.push(args.first);
      return args.first
        ? Promise.reject(new Error("Tessaro can only reach files…"))
        : Promise.resolve(null);
    });
    await expect(cut(ranges)).resolves.toBeUndefined();
    expect(calls).toEqual([true, false, false]);
    expect(debug).toHaveBeenCalledWith("[media] not cut ahead: Tessaro can only reach files…");
  });
});
