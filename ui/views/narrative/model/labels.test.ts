import { describe, expect, it } from "vitest";
import type { Section } from "../../../model/types";
import { shareText, speakerBalance } from "./speakerBalance";
import { targetLine } from "./targetLine";
import { localDateTime, versionLabel } from "./versionLabel";

const utc = (t: string) => localDateTime(t, "en-US", "UTC");

describe("versionLabel", () => {
  const at = "2026-03-01T09:05:00.000Z";
  it.each([
    [{ modelChoice: "sonnet", createdAt: at }, 0, "v1 · Claude Sonnet 4.6 · Mar 1, 9:05 AM"],
    [
      { modelChoice: "gpt", createdAt: at, feedback: "Make the opening far more dramatic please" },
      1,
      'v2 · GPT-5.4 · Mar 1, 9:05 AM · "Make the opening far more dram..."',
    ],
    // Shorter than 30 characters: the dots follow all the same.
    [
      { modelChoice: "gemini-pro", createdAt: at, feedback: "Shorter" },
      2,
      'v3 · Gemini 3.1 Pro · Mar 1, 9:05 AM · "Shorter..."',
    ],
    [{ modelChoice: "llama-9", createdAt: at }, 3, "v4 · llama-9 · Mar 1, 9:05 AM"],
    [{ modelChoice: "", createdAt: "2026-12-24T23:30:00.000Z" }, 4, "v5 · Dec 24, 11:30 PM"],
  ])("%j at %i", (narrative, index, label) => {
    expect(versionLabel(narrative, index, utc)).toBe(label);
  });
});

describe("targetLine", () => {
  it.each([
    [undefined, undefined, "Target: Auto", null],
    [0, 95, "Target: Auto · Generated: 1:35", null],
    [300, undefined, "Target: 5:00", null],
    [300, 345, "Target: 5:00 · Generated: 5:45", null],
    [300, 346, "Target: 5:00 · Generated: 5:46", "Over target by 46s"],
    [300, 240, "Target: 5:00 · Generated: 4:00", "Under target by 1:00"],
  ])("target %s, total %s", (target, total, text, badge) => {
    const config =
      target === undefined
        ? undefined
        : { targetLengthSeconds: target, modelChoice: "sonnet", enableNarration: false };
    expect(targetLine(config, total)).toEqual({ text, badge });
  });
});

describe("speakerBalance", () => {
  const section = (clips: [string, number][]): Section => ({
    id: "s",
    title: "",
    description: "",
    editorialRationale: "",
    clips: clips.map(([speakerName, durationSeconds], i) => ({
      id: String(i),
      transcriptId: "t",
      sourceFileName: "a",
      speakerName,
      quoteText: "",
      startTime: 0,
      endTime: durationSeconds,
      rationale: "",
      durationSeconds,
      highlighted: false,
    })),
    durationSeconds: 0,
  });

  it("sums per speaker in order of first appearance over all sections", () => {
    const shares = speakerBalance([
      section([["Ben", 30]]),
      section([
        ["Ana", 50],
        ["Ben", 10],
      ]),
      section([["Cleo", 10]]),
    ]);
    expect(shares.map((s) => [s.name, s.seconds, shareText(s)])).toEqual([
      ["Ben", 40, "40s (40%)"],
      ["Ana", 50, "50s (50%)"],
      ["Cleo", 10, "10s (10%)"],
    ]);
  });

  it("gives zero shares, not NaN, when every clip is empty", () => {
    expect(speakerBalance([section([["Ana", 0]])])).toEqual([
      { name: "Ana", seconds: 0, percent: 0 },
    ]);
  });
});
