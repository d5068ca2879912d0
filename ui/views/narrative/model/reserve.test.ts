import { describe, expect, it } from "vitest";
import type { Narrative, ReserveClip, ReserveSection, Section } from "../../../model/types";
import {
  findAnchorSection,
  insertReserveClip,
  insertReserveSection,
  readPlacement,
  reserveCountText,
  type InsertMode,
} from "./reserve";

const section = (id: string, title: string, seconds: number[]): Section => ({
  id,
  title,
  description: "",
  editorialRationale: "",
  clips: seconds.map((d, i) => ({
    id: `${id}-c${i}`,
    transcriptId: "t",
    sourceFileName: "a.mov",
    speakerName: "Ana",
    quoteText: "q",
    startTime: 0,
    endTime: d,
    rationale: "",
    durationSeconds: d,
    highlighted: true,
  })),
  durationSeconds: seconds.reduce((a, b) => a + b, 0),
});

const reserveClip = (suggestedPlacement: string): ReserveClip => ({
  transcriptId: "t2",
  sourceFileName: "b.mov",
  speakerName: "Ben",
  quoteText: "spare line",
  startTime: 10,
  endTime: 14.5,
  durationSeconds: 4.5,
  whyCut: "too long",
  suggestedPlacement,
});

const reserveSection = (suggestedPlacement: string): ReserveSection => ({
  title: "The Neighbours",
  description: "How they helped.",
  whyCut: "Slows the middle.",
  suggestedPlacement,
  clips: [reserveClip("within"), { ...reserveClip(""), startTime: 20, endTime: 26 }],
});

function narrative(extra: Partial<Narrative> = {}): Narrative {
  const sections = [
    section("s1", "Childhood", [4]),
    section("s2", "Finding His Voice", [5, 6]),
    section("s3", "Home Again", [3]),
  ];
  return {
    id: "n",
    createdAt: "2026-01-01T00:00:00.000Z",
    sections,
    totalDurationSeconds: 18,
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
    ...extra,
  };
}

let counter = 0;
const ids = () => `new-${++counter}`;

describe("readPlacement", () => {
  it.each([
    ["After: Finding His Voice — this section deepens the theme", true, false, "finding his voice"],
    ["BEFORE:   Home Again", true, true, "home again"],
    ["after:Childhood—x — y", true, false, "childhood"],
    ["After: Childhood — x", false, false, "childhood — x"],
    ["  before: x", false, false, "before: x"],
    ["After:", true, false, ""],
    ["", false, false, ""],
  ])("%j (em-dash cut %s)", (placement, cut, before, anchor) => {
    expect(readPlacement(placement, cut)).toEqual({ before, anchor });
  });
});

describe("findAnchorSection", () => {
  const sections = [section("a", "", []), ...narrative().sections];
  it.each([
    ["finding his voice", 2],
    ["voice", 2],
    ["finding his voice and more", 2],
    ["nothing like it", -1],
    ["", -1],
  ])("%j → %i (an untitled section never matches)", (anchor, index) => {
    expect(findAnchorSection(sections, anchor)).toBe(index);
  });
});

describe("insertReserveSection", () => {
  const placed = (placement: string, mode: InsertMode = "suggested") => {
    const result = insertReserveSection(
      narrative({ reserveSections: [reserveSection(placement)] }),
      0,
      mode,
      ids,
    );
    if (!result) throw new Error("not inserted");
    return { ...result, titles: result.narrative.sections.map((s) => s.title) };
  };
  const NEW = "The Neighbours";

  it.each<[string, InsertMode, string[], string | null]>([
    [
      "After: Finding His Voice — this section deepens the theme",
      "suggested",
      ["Childhood", "Finding His Voice", NEW, "Home Again"],
      null,
    ],
    [
      "Before: finding his voice — earlier",
      "suggested",
      ["Childhood", NEW, "Finding His Voice", "Home Again"],
      null,
    ],
    ["before: Childhood", "suggested", [NEW, "Childhood", "Finding His Voice", "Home Again"], null],
    [
      "After: The Flood — a turning point",
      "suggested",
      ["Childhood", "Finding His Voice", "Home Again", NEW],
      'Couldn\'t find suggested position — added "The Neighbours" to end.',
    ],
    [
      "After: — only a reason",
      "suggested",
      ["Childhood", "Finding His Voice", "Home Again", NEW],
      null,
    ],
    ["After: Childhood", "end", ["Childhood", "Finding His Voice", "Home Again", NEW], null],
    ["After: The Flood", "end", ["Childhood", "Finding His Voice", "Home Again", NEW], null],
  ])("%j (%s)", (placement, mode, titles, warning) => {
    const result = placed(placement, mode);
    expect(result.titles).toEqual(titles);
    expect(result.warning).toBe(warning);
  });

  it("builds the section from the reserve entry and removes the emptied list", () => {
    const { narrative: after, sectionId } = placed("After: Childhood");
    const added = after.sections[1] as Section;
    expect(added.id).toBe(sectionId);
    expect(added).toMatchObject({
      title: "The Neighbours",
      description: "How they helped.",
      editorialRationale: "Slows the middle.",
      durationSeconds: 10.5,
    });
    expect(added.narration).toBeUndefined();
    expect(added.clips.map((c) => [c.rationale, c.durationSeconds, c.highlighted])).toEqual([
      ["too long", 4.5, false],
      ["too long", 6, false],
    ]);
    expect(new Set(added.clips.map((c) => c.id)).size).toBe(2);
    expect(after.totalDurationSeconds).toBe(28.5);
    expect("reserveSections" in after).toBe(false);
  });

  it("keeps the other entries and answers null for a missing one", () => {
    const two = narrative({ reserveSections: [reserveSection(""), reserveSection("x")] });
    const result = insertReserveSection(two, 1, "end", ids);
    expect(result?.narrative.reserveSections).toEqual([reserveSection("")]);
    expect(insertReserveSection(two, 2, "end", ids)).toBeNull();
  });
});

describe("insertReserveClip", () => {
  const placed = (placement: string, mode: InsertMode = "suggested") => {
    const result = insertReserveClip(
      narrative({ reserveClips: [reserveClip(placement), reserveClip("later")] }),
      0,
      mode,
      ids,
    );
    if (!result) throw new Error("not inserted");
    return {
      ...result,
      speakers: result.narrative.sections.map((s) => s.clips.map((c) => c.speakerName).join()),
    };
  };

  it.each<[string, InsertMode, string[], string | null]>([
    ["After: Finding His Voice", "suggested", ["Ana", "Ana,Ana,Ben", "Ana"], null],
    ["Before: finding his voice", "suggested", ["Ana", "Ben,Ana,Ana", "Ana"], null],
    // No em-dash cut for clips: the whole text is the anchor, and it contains "home again".
    ["After: Voice — of Home Again", "suggested", ["Ana", "Ana,Ana", "Ana,Ben"], null],
    [
      'after "I never thought"',
      "suggested",
      ["Ana", "Ana,Ana", "Ana,Ben"],
      "Couldn't find suggested position — added clip to end.",
    ],
    ["", "suggested", ["Ana", "Ana,Ana", "Ana,Ben"], null],
    ["After: nothing at all", "end", ["Ana", "Ana,Ana", "Ana,Ben"], null],
  ])("%j (%s)", (placement, mode, speakers, warning) => {
    const result = placed(placement, mode);
    expect(result.speakers).toEqual(speakers);
    expect(result.warning).toBe(warning);
  });

  it("recomputes the section and the total and keeps the other entries", () => {
    const { narrative: after } = placed("After: Home Again");
    expect(after.sections[2]?.durationSeconds).toBe(7.5);
    expect(after.totalDurationSeconds).toBe(22.5);
    expect(after.reserveClips).toEqual([reserveClip("later")]);
    const last = insertReserveClip(after, 0, "end", ids);
    expect(last && "reserveClips" in last.narrative).toBe(false);
  });

  it("does nothing in a narrative without sections", () => {
    const empty = narrative({ sections: [], reserveClips: [reserveClip("")] });
    expect(insertReserveClip(empty, 0, "end", ids)).toBeNull();
  });
});

describe("reserveCountText", () => {
  it.each([
    [2, 0, "2 sections"],
    [1, 0, "1 section"],
    [0, 1, "1 clip"],
    [1, 3, "1 section, 3 clips"],
  ])("%i sections and %i clips read %j", (sections, clips, text) => {
    expect(reserveCountText(sections, clips)).toBe(text);
  });
});
