import { describe, expect, it } from "vitest";
import type { Section } from "../../../model/types";
import { moveFocus } from "../../shared/model/listFocus";
import { clipKey, keyboardReorder, narrativeFocusOrder, sectionKey } from "./focus";

const section = (id: string, clips: string[]): Section => ({
  id,
  title: id,
  description: "",
  editorialRationale: "",
  clips: clips.map((c) => ({
    id: c,
    transcriptId: "t",
    sourceFileName: "a",
    speakerName: "A",
    quoteText: "",
    startTime: 0,
    endTime: 1,
    rationale: "",
    durationSeconds: 1,
    highlighted: false,
  })),
  durationSeconds: clips.length,
});

const sections = [section("s1", ["a", "b"]), section("s2", ["c"]), section("s3", [])];
const all = new Set(["s1", "s2", "s3"]);

describe("narrativeFocusOrder", () => {
  it("lists each section followed by its clips while it is expanded", () => {
    expect(narrativeFocusOrder(sections, all)).toEqual([
      sectionKey("s1"),
      clipKey("s1", "a"),
      clipKey("s1", "b"),
      sectionKey("s2"),
      clipKey("s2", "c"),
      sectionKey("s3"),
    ]);
  });

  it("drops a collapsed section's clips: a focused one is lost and Down starts at the top", () => {
    const order = narrativeFocusOrder(sections, new Set(["s2", "s3"]));
    expect(order).toEqual([
      sectionKey("s1"),
      sectionKey("s2"),
      clipKey("s2", "c"),
      sectionKey("s3"),
    ]);
    expect(moveFocus(order, clipKey("s1", "b"), "next")).toBe(sectionKey("s1"));
  });
});

describe("keyboardReorder", () => {
  it.each([
    [sectionKey("s1"), "down", { kind: "sections", from: 0, to: 1 }],
    [sectionKey("s2"), "up", { kind: "sections", from: 1, to: 0 }],
    [clipKey("s1", "a"), "down", { kind: "clips", sectionId: "s1", from: 0, to: 1 }],
    [clipKey("s1", "b"), "up", { kind: "clips", sectionId: "s1", from: 1, to: 0 }],
    // The ends of each list: nothing moves (and so no snapshot is taken).
    [sectionKey("s3"), "down", null],
    [sectionKey("s1"), "up", null],
    [clipKey("s1", "b"), "down", null],
    [clipKey("s2", "c"), "down", null],
    [clipKey("s2", "c"), "up", null],
    [null, "down", null],
    [clipKey("s2", "gone"), "down", null],
  ] as const)("%s %s → %j", (focused, direction, reorder) => {
    expect(keyboardReorder(sections, focused, direction)).toEqual(reorder);
  });
});
