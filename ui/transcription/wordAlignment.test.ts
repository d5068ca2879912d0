import { describe, expect, it } from "vitest";
import type { Segment, Transcript, Word } from "../model/types";
import {
  EMPTY_CORRECTION,
  alignCorrection,
  correctSegment,
  correctedCount,
  correctionTokens,
  diffKeys,
  withSegment,
} from "./wordAlignment";

type Timed = [string, number, number];

const word = ([w, startTime, endTime]: Timed, confidence = 0.9): Word => ({
  word: w,
  startTime,
  endTime,
  confidence,
  speakerId: "spk-1",
});

function segment(id: string, timed: Timed[], startTime: number, endTime: number): Segment {
  return {
    id,
    speakerId: "spk-1",
    text: timed.map((t) => t[0]).join(" "),
    startTime,
    endTime,
    words: timed.map((t) => word(t)),
  };
}

const timedOf = (words: readonly Word[]): Timed[] =>
  words.map((w) => [w.word, w.startTime, w.endTime]);

/** Every word inside the segment, none ending before it starts, none starting before the last. */
function expectWithin(words: readonly Word[], startTime: number, endTime: number) {
  words.forEach((w, k) => {
    expect(w.startTime).toBeGreaterThanOrEqual(startTime);
    expect(w.endTime).toBeLessThanOrEqual(endTime);
    expect(w.endTime).toBeGreaterThanOrEqual(w.startTime);
    if (k > 0) expect(w.startTime).toBeGreaterThanOrEqual((words[k - 1] as Word).startTime);
  });
}

const MET: Timed[] = [
  ["We", 10, 10.4],
  ["met", 10.4, 10.8],
  ["in", 10.8, 11],
  ["Newark.", 11, 11.6],
];

describe("alignCorrection", () => {
  // Old words, the segment's span, the typed text, and the words it must give.
  const cases: {
    name: string;
    old: Timed[];
    span: [number, number];
    text: string;
    words: Timed[];
  }[] = [
    {
      name: "a replaced word keeps the old word's time",
      old: MET,
      span: [10, 12],
      text: "We met in Boston.",
      words: [
        ["We", 10, 10.4],
        ["met", 10.4, 10.8],
        ["in", 10.8, 11],
        ["Boston.", 11, 11.6],
      ],
    },
    {
      name: "a word spelt, cased or punctuated otherwise is the same word",
      old: [
        ["mariah", 1, 1.5],
        ["lopes", 1.5, 2],
      ],
      span: [1, 2],
      text: "Maríah, Lopes!",
      words: [
        ["Maríah,", 1, 1.5],
        ["Lopes!", 1.5, 2],
      ],
    },
    {
      name: "an inserted word fills the gap between its neighbours",
      old: [
        ["the", 0, 1],
        ["bakery", 3, 4],
      ],
      span: [0, 4],
      text: "the old bakery",
      words: [
        ["the", 0, 1],
        ["old", 1, 3],
        ["bakery", 3, 4],
      ],
    },
    {
      name: "inserted words share their gap equally",
      old: [
        ["the", 0, 1],
        ["bakery", 3, 4],
      ],
      span: [0, 4],
      text: "the old corner bakery",
      words: [
        ["the", 0, 1],
        ["old", 1, 2],
        ["corner", 2, 3],
        ["bakery", 3, 4],
      ],
    },
    {
      name: "words inserted first fill from the segment's start",
      old: [["bakery", 3, 4]],
      span: [1, 4],
      text: "The old bakery",
      words: [
        ["The", 1, 2],
        ["old", 2, 3],
        ["bakery", 3, 4],
      ],
    },
    {
      name: "words inserted last fill up to the segment's end",
      old: [["bakery", 3, 4]],
      span: [3, 6],
      text: "bakery on Main",
      words: [
        ["bakery", 3, 4],
        ["on", 4, 5],
        ["Main", 5, 6],
      ],
    },
    {
      name: "an inserted word with no gap to fill takes no time",
      old: [
        ["a", 0, 1],
        ["b", 1, 2],
      ],
      span: [0, 2],
      text: "a x b",
      words: [
        ["a", 0, 1],
        ["x", 1, 1],
        ["b", 1, 2],
      ],
    },
    {
      name: "deleted words leave the others where they were",
      old: [
        ["so", 0, 0.3],
        ["um,", 0.3, 0.9],
        ["we", 0.9, 1.2],
        ["left", 1.2, 1.6],
      ],
      span: [0, 2],
      text: "so we left",
      words: [
        ["so", 0, 0.3],
        ["we", 0.9, 1.2],
        ["left", 1.2, 1.6],
      ],
    },
    {
      name: "one word replaced by two shares the old word's time",
      old: MET,
      span: [10, 12],
      text: "We met in New York.",
      words: [
        ["We", 10, 10.4],
        ["met", 10.4, 10.8],
        ["in", 10.8, 11],
        ["New", 11, 11.3],
        ["York.", 11.3, 11.6],
      ],
    },
    {
      name: "two words replaced by one take the time of both",
      old: [
        ["gonna", 2, 2.5],
        ["go", 2.5, 3],
        ["home", 3, 3.5],
      ],
      span: [2, 4],
      text: "leaving home",
      words: [
        ["leaving", 2, 3],
        ["home", 3, 3.5],
      ],
    },
    {
      // The longest run kept in order keeps its times; the moved words fill the gap after it.
      name: "reordered words: the moved ones are taken out and put in again",
      old: [
        ["a", 0, 1],
        ["b", 1, 2],
        ["c", 2, 3],
        ["d", 3, 4],
      ],
      span: [0, 5],
      text: "c d a b",
      words: [
        ["c", 2, 3],
        ["d", 3, 4],
        ["a", 4, 4.5],
        ["b", 4.5, 5],
      ],
    },
    {
      name: "a segment without words gets its typed words over its whole span",
      old: [],
      span: [4, 7],
      text: "one two three",
      words: [
        ["one", 4, 5],
        ["two", 5, 6],
        ["three", 6, 7],
      ],
    },
    {
      // A service word that ran past its segment is drawn back inside it.
      name: "times are held inside the segment",
      old: [
        ["late", 8.5, 9.4],
        ["word", 9.4, 10.6],
      ],
      span: [9, 10],
      text: "later word",
      words: [
        ["later", 9, 9.4],
        ["word", 9.4, 10],
      ],
    },
  ];

  it.each(cases)("$name", ({ old, span, text, words }) => {
    const aligned = alignCorrection(
      old.map((t) => word(t)),
      correctionTokens(text),
      {
        startTime: span[0],
        endTime: span[1],
        speakerId: "spk-1",
      },
    );
    expect(timedOf(aligned).map(([w, s, e]) => [w, +s.toFixed(6), +e.toFixed(6)])).toEqual(words);
    expectWithin(aligned, span[0], span[1]);
  });

  it("keeps unchanged words as they were, and marks typed ones as certain", () => {
    const old = MET.map((t) => word(t, 0.7));
    const aligned = alignCorrection(old, ["We", "met", "in", "Boston."], {
      startTime: 10,
      endTime: 12,
      speakerId: "spk-1",
    });
    expect(aligned.slice(0, 3)).toEqual(old.slice(0, 3));
    expect(aligned[0]).toBe(old[0]);
    expect(aligned[3]).toEqual({
      word: "Boston.",
      startTime: 11,
      endTime: 11.6,
      confidence: 1,
      speakerId: "spk-1",
    });
  });
});

describe("diffKeys", () => {
  it("groups the diff into runs, replacements as one run", () => {
    expect(diffKeys(["a", "b", "c", "d"], ["a", "x", "y", "d", "e"])).toEqual([
      { same: true, oldStart: 0, oldEnd: 1, newStart: 0, newEnd: 1 },
      { same: false, oldStart: 1, oldEnd: 3, newStart: 1, newEnd: 3 },
      { same: true, oldStart: 3, oldEnd: 4, newStart: 3, newEnd: 4 },
      { same: false, oldStart: 4, oldEnd: 4, newStart: 4, newEnd: 5 },
    ]);
  });

  it("takes a middle too large to diff as one changed run, keeping the common ends", () => {
    const old = ["a", "b", "x", "c", "d"];
    const typed = ["a", "b", "c", "x", "d"];
    expect(diffKeys(old, typed, 4)).toEqual([
      { same: true, oldStart: 0, oldEnd: 2, newStart: 0, newEnd: 2 },
      { same: false, oldStart: 2, oldEnd: 4, newStart: 2, newEnd: 4 },
      { same: true, oldStart: 4, oldEnd: 5, newStart: 4, newEnd: 5 },
    ]);
    // The same input with room for the table finds the common "c".
    expect(diffKeys(old, typed).filter((h) => h.same)).toHaveLength(3);
  });
});

describe("large corrections", () => {
  const many = (n: number, prefix: string): string[] =>
    Array.from({ length: n }, (_, k) => `${prefix}${k}`);

  it("lays 10,000 typed words onto a 50-word segment", () => {
    const old: Timed[] = many(50, "w").map((w, k) => [w, k, k + 1]);
    const inserted = many(9_950, "new");
    const tokens = [
      ...old.slice(0, 25).map((t) => t[0]),
      ...inserted,
      ...old.slice(25).map((t) => t[0]),
    ];
    const aligned = alignCorrection(
      old.map((t) => word(t)),
      tokens,
      {
        startTime: 0,
        endTime: 50,
        speakerId: "spk-1",
      },
    );
    expect(aligned).toHaveLength(10_000);
    // The old words keep their times; the new ones share the (empty) gap between w24 and w25.
    expect(timedOf(aligned.slice(0, 25))).toEqual(old.slice(0, 25));
    expect(timedOf(aligned.slice(-25))).toEqual(old.slice(25));
    expect(aligned[25]).toMatchObject({ word: "new0", startTime: 25, endTime: 25 });
    expectWithin(aligned, 0, 50);
  });

  it("lays 10,000 words wholly different from a 50-word segment over its span", () => {
    const old: Timed[] = many(50, "w").map((w, k) => [w, k, k + 1]);
    const aligned = alignCorrection(
      old.map((t) => word(t)),
      many(10_000, "x"),
      {
        startTime: 0,
        endTime: 50,
        speakerId: "spk-1",
      },
    );
    expect(aligned).toHaveLength(10_000);
    expect(aligned[0]).toMatchObject({ startTime: 0, endTime: 0.005 });
    expect(aligned[9_999]).toMatchObject({ endTime: 50 });
    expectWithin(aligned, 0, 50);
  });

  it("replaces the middle of two long texts too different to diff as one run", () => {
    // 3,000 by 2,500 different words is past the table's bound: one run over the old span.
    const old: Timed[] = ["start", ...many(3_000, "o"), "end"].map((w, k) => [w, k, k + 1]);
    const tokens = ["start", ...many(2_500, "n"), "end"];
    const aligned = alignCorrection(
      old.map((t) => word(t)),
      tokens,
      {
        startTime: 0,
        endTime: 3_002,
        speakerId: "spk-1",
      },
    );
    expect(aligned).toHaveLength(2_502);
    expect(timedOf([aligned[0] as Word, aligned[2_501] as Word])).toEqual([
      ["start", 0, 1],
      ["end", 3_001, 3_002],
    ]);
    expect(aligned[1]).toMatchObject({ startTime: 1, endTime: 2.2 });
    expect(aligned[2_500]).toMatchObject({ endTime: 3_001 });
    expectWithin(aligned, 0, 3_002);
  });
});

describe("correctSegment", () => {
  const seg = segment("s1", MET, 10, 12);

  it("corrects text and words, marks the segment, and leaves its times", () => {
    const outcome = correctSegment(seg, "  We met\n in\tBoston. ");
    expect(outcome.ok).toBe(true);
    if (!outcome.ok) return;
    expect(outcome.segment).toMatchObject({
      id: "s1",
      text: "We met in Boston.",
      startTime: 10,
      endTime: 12,
      corrected: true,
    });
    expect(outcome.segment.words.map((w) => w.word)).toEqual(["We", "met", "in", "Boston."]);
  });

  it.each([
    ["nothing", ""],
    ["only white space", " \n\t "],
    ["only control characters", "\u0000\u0007"],
  ])("refuses a correction of %s", (_, text) => {
    expect(correctSegment(seg, text)).toEqual({ ok: false, message: EMPTY_CORRECTION });
  });

  it("answers the same record for the text it already has", () => {
    expect(correctSegment(seg, "We met  in Newark.")).toEqual({ ok: true, segment: seg });
    const spaced = { ...seg, text: "We met\n in  Newark." };
    const outcome = correctSegment(spaced, "We met in Newark.");
    expect(outcome.ok && outcome.segment).toBe(spaced);
  });

  it("takes control characters for spaces between words", () => {
    const outcome = correctSegment(seg, "We\u0000met in\u0085Newark");
    expect(outcome.ok && outcome.segment.text).toBe("We met in Newark");
  });
});

describe("withSegment", () => {
  const first = segment("s1", [["Hello", 0, 1]], 0, 1);
  const second = segment("s2", MET, 10, 12);
  const third = segment("s3", [["Bye.", 20, 21]], 20, 21);
  const transcript = {
    id: "tr",
    segments: [first, second, third],
    words: [...first.words, ...second.words, ...third.words],
  } as unknown as Transcript;

  it("replaces the segment's words within the transcript's words, the rest untouched", () => {
    const outcome = correctSegment(second, "We met in New York.");
    if (!outcome.ok) throw new Error("refused");
    const changed = withSegment(transcript, outcome.segment) as Transcript;
    expect(changed.segments.map((s) => s.text)).toEqual(["Hello", "We met in New York.", "Bye."]);
    expect(changed.words.map((w) => w.word)).toEqual([
      "Hello",
      "We",
      "met",
      "in",
      "New",
      "York.",
      "Bye.",
    ]);
    expect(changed.words[0]).toBe(transcript.words[0]);
    expect(changed.words[6]).toBe(transcript.words[5]);
    expect(correctedCount(changed)).toBe(1);
    expect(correctedCount(transcript)).toBe(0);
  });

  it("rebuilds the transcript's words from its segments when they had drifted apart", () => {
    const drifted = { ...transcript, words: [...first.words, ...third.words] };
    const outcome = correctSegment(second, "We met in Boston.");
    if (!outcome.ok) throw new Error("refused");
    const changed = withSegment(drifted, outcome.segment) as Transcript;
    expect(changed.words.map((w) => w.word)).toEqual([
      "Hello",
      "We",
      "met",
      "in",
      "Boston.",
      "Bye.",
    ]);
  });

  it("has the segment's own soundbite follow its text, in segment-based versions only", () => {
    const bite = (id: string, of: Segment, userSelected: boolean) => ({
      id,
      transcriptId: "tr",
      sourceFileName: "a.mp4",
      speakerName: "Ana",
      speakerId: "spk-1",
      text: of.text,
      startTime: of.startTime,
      endTime: of.endTime,
      durationSeconds: of.endTime - of.startTime,
      aiSelected: false,
      userSelected,
    });
    const version = (id: string, isSegmentBased: boolean, bites: ReturnType<typeof bite>[]) => ({
      id,
      label: id,
      soundbites: bites,
      createdAt: "2026-01-01T00:00:00.000Z",
      isSegmentBased,
      durationRange: null,
    });
    const segments = version("segments", true, [
      bite("b1", first, false),
      bite("b2", second, true),
    ]);
    const model = version("model", false, [bite("m2", second, false)]);
    const withBites = { ...transcript, soundbiteVersions: [segments, model] };
    const outcome = correctSegment(second, "We met in Boston.");
    if (!outcome.ok) throw new Error("refused");
    const changed = withSegment(withBites, outcome.segment) as Transcript;
    const [segmentsNow, modelNow] = changed.soundbiteVersions;
    expect(segmentsNow?.soundbites[0]).toBe(segments.soundbites[0]);
    expect(segmentsNow?.soundbites[1]).toEqual({
      ...segments.soundbites[1],
      text: "We met in Boston.",
    });
    expect(modelNow).toBe(model);
    // Putting the old record back puts the old text back.
    const undone = withSegment(changed, second) as Transcript;
    expect(undone.soundbiteVersions[0]?.soundbites[1]).toEqual(segments.soundbites[1]);
  });

  it("answers undefined for a segment the transcript does not hold", () => {
    expect(withSegment(transcript, segment("elsewhere", [], 0, 1))).toBeUndefined();
  });
});
