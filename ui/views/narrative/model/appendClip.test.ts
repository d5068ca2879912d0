import { describe, expect, it } from "vitest";
import { narrative } from "../../../testing/sampleProject";
import { appendClip, clipOf, targetSectionId } from "./appendClip";
import { clipKey, sectionKey } from "./focus";

const source = {
  transcriptId: "tr-2",
  sourceFileName: "b.mp4",
  speakerName: "Maria",
  text: "The bakery closed in May.",
  startTime: 12,
  endTime: 14.5,
};

describe("appendClip", () => {
  it("puts the clip last in its section and keeps both lengths the sums of their clips", () => {
    const before = narrative();
    const clip = clipOf(source, "new");
    const after = appendClip(before, "sec-1", clip);
    expect(after.sections[0]?.clips.at(-1)).toEqual({
      id: "new",
      transcriptId: "tr-2",
      sourceFileName: "b.mp4",
      speakerName: "Maria",
      quoteText: "The bakery closed in May.",
      startTime: 12,
      endTime: 14.5,
      rationale: "",
      durationSeconds: 2.5,
      highlighted: false,
    });
    expect(after.sections[0]?.clips.slice(0, -1)).toEqual(before.sections[0]?.clips);
    expect(after.sections[0]?.durationSeconds).toBe(19.5);
    expect(after.totalDurationSeconds).toBe(23.5);
    expect(after.sections[1]).toBe(before.sections[1]);
  });

  it("gives back the same narrative for a section it does not have", () => {
    const before = narrative();
    expect(appendClip(before, "gone", clipOf(source, "x"))).toBe(before);
  });
});

describe("targetSectionId", () => {
  const { sections } = narrative();
  const firstClip = sections[0]?.clips[1]?.id as string;
  it.each<[string, string | null, string | undefined]>([
    ["the focused section", sectionKey("sec-1"), "sec-1"],
    ["the section of the focused clip", clipKey("sec-1", firstClip), "sec-1"],
    ["the last section when nothing is focused", null, "sec-2"],
    ["the last section when the focus names nothing shown", sectionKey("old"), "sec-2"],
  ])("%s", (_, key, expected) => {
    expect(targetSectionId(sections, key)).toBe(expected);
  });

  it("names none in a narrative without sections", () => {
    expect(targetSectionId([], null)).toBeUndefined();
  });
});
