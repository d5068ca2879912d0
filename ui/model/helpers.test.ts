import { describe, expect, it } from "vitest";
import {
  folderOf,
  formatDuration,
  formatTimecode,
  modeOf,
  newId,
  parseSrtTime,
  secondsToFrames,
} from "./helpers";
import type { ProjectMode } from "./types";

describe("formatDuration", () => {
  it.each([
    [0, "0s"],
    [59.4, "59s"],
    [59.6, "60s"],
    [60, "1:00"],
    [119.6, "2:00"],
    [605, "10:05"],
    [3599.4, "59:59"],
    [3599.6, "1:00:00"],
    [3725, "1:02:05"],
    [36000, "10:00:00"],
  ])("%s seconds → %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("formatTimecode", () => {
  it.each([
    [3661.5, 25, "01:01:01:12"],
    [0, 24, "00:00:00:00"],
    [59.999, 24, "00:00:59:23"],
    [36000, 30, "10:00:00:00"],
    [360000.5, 24, "100:00:00:12"],
  ])("%s s at %s fps → %s", (seconds, rate, text) => {
    expect(formatTimecode(seconds, rate)).toBe(text);
  });

  it("uses 24 frames per second by default", () => {
    expect(formatTimecode(1.5)).toBe("00:00:01:12");
  });
});

describe("secondsToFrames", () => {
  it.each([
    [1, 25, 25],
    [0.02, 25, 1],
    [0.5, 1, 1],
    [1.5, 1, 2],
    [10, 23.976, 240],
    [0.49, 1, 0],
    [0.58, 25, 15],
    [2.05, 30, 62],
    [12.02, 25, 301],
    [3600, 23.976, 86314],
  ])("%s s at %s fps → %s frames", (seconds, rate, frames) => {
    expect(secondsToFrames(seconds, rate)).toBe(frames);
  });
});

describe("parseSrtTime", () => {
  it("reads hours, minutes, seconds and milliseconds, ignoring blanks around", () => {
    expect(parseSrtTime("01:02:03,456")).toBeCloseTo(3723.456, 9);
    expect(parseSrtTime("  00:00:05,000 \t")).toBe(5);
  });

  it.each(["1:02:03,456", "01:02:03.456", "01:02:03,45", "garbage", ""])("refuses %j", (text) => {
    expect(parseSrtTime(text)).toBeNaN();
  });
});

describe("identifiers and small readers", () => {
  it("newId makes distinct lower-case version-4 UUIDs", () => {
    const ids = new Set(Array.from({ length: 50 }, newId));
    expect(ids.size).toBe(50);
    for (const id of ids) {
      expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    }
  });

  it("reads a missing or unknown mode as ai-cut", () => {
    expect(modeOf({})).toBe("ai-cut");
    expect(modeOf({ projectMode: "selects" })).toBe("selects");
    expect(modeOf({ projectMode: "both" })).toBe("both");
    for (const odd of ["rough-cut", "Selects", "", null, 3]) {
      expect(modeOf({ projectMode: odd as unknown as ProjectMode })).toBe("ai-cut");
    }
  });

  it("takes the folder of a path without its last slash", () => {
    expect(folderOf("/home/u/Films/My.tessaro")).toBe("/home/u/Films");
    expect(folderOf("My.tessaro")).toBe("");
  });
});
