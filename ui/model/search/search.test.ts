import { describe, expect, it } from "vitest";
import type { Segment, Transcript } from "../types";
import { transcript } from "../../testing/sampleProject";
import {
  LineIndexCache,
  buildLineIndex,
  markedPieces,
  matchLines,
  parseQuery,
  searchTranscripts,
  sentenceRange,
  type SearchProgress,
} from "./index";

function seg(id: string, text: string, startTime = 0, endTime = 1): Segment {
  return { id, speakerId: "spk-1", text, startTime, endTime, words: [] };
}

function lines(...texts: string[]): Transcript {
  return transcript({ segments: texts.map((text, i) => seg(`s${i}`, text)) });
}

/** The found lines' texts with the marked pieces in brackets. */
function found(t: Transcript, typed: string): string[] {
  return matchLines(buildLineIndex(t), parseQuery(typed)).map((m) =>
    markedPieces(t.segments[m.segment]?.text ?? "", m.marks)
      .map((p) => (p.marked ? `[${p.text}]` : p.text))
      .join(""),
  );
}

describe("parseQuery", () => {
  it.each([
    ["", []],
    ["   ", []],
    ["?!… — ,;", []],
    ['""', []],
    ["Bakery", [["bakery"]]],
    ["  the  BAKERY ", [["the"], ["bakery"]]],
    ['"my mother\'s bakery"', [["my", "mothers", "bakery"]]],
    ['bread "old oven" Flour', [["old", "oven"], ["bread"], ["flour"]]],
    ["\u201Csmart quotes\u201D", [["smart", "quotes"]]],
    ['"unclosed phrase', [["unclosed", "phrase"]]],
    ["well-known", [["well", "known"]]],
    ["Café CAFE cafe", [["cafe"]]],
  ])("%j reads as %j", (typed, terms) => {
    expect(parseQuery(typed).terms.map((t) => t.words)).toEqual(terms);
  });
});

describe("matching lines", () => {
  const t = lines(
    "We opened the bakery in 1989.",
    "The Bakery was my mother's.",
    "She baked bread at the café, every morning.",
    "Mother said: the old oven — it never cooled.",
    "Straße und Crème brûlée.",
    "The oven was old.",
    "Nothing here.",
  );
  it.each<[string, string, string[]]>([
    [
      "case is ignored",
      "BAKERY",
      ["We opened the [bakery] in 1989.", "The [Bakery] was my mother's."],
    ],
    ["accents are ignored both ways", "cafe", ["She baked bread at the [café], every morning."]],
    [
      "accents typed match plain text",
      "bakéry",
      ["We opened the [bakery] in 1989.", "The [Bakery] was my mother's."],
    ],
    [
      "letters without marks read plainly",
      "strasse creme brulee",
      ["[Straße] und [Crème] [brûlée]."],
    ],
    ["apostrophes join a word", "mothers", ["The Bakery was my [mother's]."]],
    [
      "punctuation typed is ignored",
      "bakery!",
      ["We opened the [bakery] in 1989.", "The [Bakery] was my mother's."],
    ],
    [
      "words match in any order",
      "oven old",
      ["Mother said: the [old] [oven] — it never cooled.", "The [oven] was [old]."],
    ],
    ["every word must be in the line", "oven bakery", []],
    ["a phrase keeps its order", '"old oven"', ["Mother said: the [old oven] — it never cooled."]],
    [
      "a phrase reaches over punctuation",
      '"oven it never"',
      ["Mother said: the old [oven — it never] cooled."],
    ],
    ["a phrase in the wrong order is not found", '"oven old"', []],
    [
      "the last word typed may be a beginning",
      "bak",
      [
        "We opened the [bak]ery in 1989.",
        "The [Bak]ery was my mother's.",
        "She [bak]ed bread at the café, every morning.",
      ],
    ],
    ["only whole words before the last of a phrase", '"ba bread"', []],
    ["a word inside another is not found", "akery", []],
    ["numbers are words", "1989", ["We opened the bakery in [1989]."]],
    ["only punctuation finds nothing", "…!?", []],
  ])("%s: %s", (_, typed, expected) => {
    expect(found(t, typed)).toEqual(expected);
  });

  it("marks every place of every term; a beginning marks its letters where they line up", () => {
    expect(found(lines("Él and el, EL again: élan"), "el")).toEqual([
      "[Él] and [el], [EL] again: [él]an",
    ]);
    // A decomposed accent makes the written word longer than its compared form.
    expect(found(lines("e\u0301lan"), "el")).toEqual(["[e\u0301lan]"]);
  });

  it("reads a segment without text as an empty line", () => {
    const broken = transcript({
      segments: [seg("a", "bakery"), { ...seg("b", ""), text: undefined as unknown as string }],
    });
    expect(found(broken, "bakery")).toEqual(["[bakery]"]);
  });
});

describe("the index cache", () => {
  it("keeps one index per segment list and makes a new one when the lines change", () => {
    const cache = new LineIndexCache();
    const first = lines("bakery");
    const index0 = cache.advance(first, 10);
    expect(cache.advance({ ...first, speakers: [] }, 10)).toBe(index0);
    const edited = { ...first, segments: [seg("s0", "bread")] };
    const index = cache.advance(edited, 10);
    expect(index).not.toBe(cache.get(first));
    expect(index?.forms).toEqual(["bread"]);
  });

  it("makes a long transcript in steps that give the same index as all at once", () => {
    const cache = new LineIndexCache();
    const t = lines(...Array.from({ length: 7 }, (_, i) => `line ${i} of bakery`));
    const steps = [cache.advance(t, 3), cache.advance(t, 3), cache.advance(t, 3)];
    expect(steps.slice(0, 2)).toEqual([null, null]);
    const whole = buildLineIndex(t);
    expect(steps[2]?.forms).toEqual(whole.forms);
    expect(Array.from(steps[2]?.firstOf ?? [])).toEqual(Array.from(whole.firstOf));
  });
});

describe("searchTranscripts", () => {
  function turns(controller = new AbortController()) {
    let clock = 0;
    const reports: SearchProgress[] = [];
    let yields = 0;
    return {
      reports,
      yields: () => yields,
      controller,
      options: {
        signal: controller.signal,
        // Every reading of the clock is a millisecond later, so turns end often.
        now: () => clock++,
        yieldTurn: async () => {
          yields++;
        },
        turnMs: 2,
        onProgress: (p: SearchProgress) => reports.push(p),
      },
    };
  }

  it("groups the found lines by transcript in project order, none for a transcript without", async () => {
    const a = lines("bakery one", "nothing", "the bakery again");
    const b = lines("no match");
    const c = lines("Bakery!");
    const run = turns();
    const result = await searchTranscripts(
      [a, b, c],
      parseQuery("bakery"),
      new LineIndexCache(),
      run.options,
    );
    expect(result?.done).toBe(true);
    expect(result?.hits.map((h) => [h.transcript, h.lines.map((l) => l.segment)])).toEqual([
      [a, [0, 2]],
      [c, [0]],
    ]);
    expect(run.yields()).toBeGreaterThan(0);
    expect(run.reports.at(-1)).toEqual(result);
  });

  it("does no work for a search of nothing", async () => {
    const cache = new LineIndexCache();
    const a = lines("bakery");
    const run = turns();
    const result = await searchTranscripts([a], parseQuery(" ,. "), cache, run.options);
    expect(result).toEqual({ hits: [], done: true });
    expect(cache.get(a)).toBeUndefined();
    expect(run.yields()).toBe(0);
  });

  it("stops at its next turn once aborted, and reports nothing more", async () => {
    const many = Array.from({ length: 5 }, () =>
      lines(...Array.from({ length: 500 }, () => "bakery")),
    );
    const controller = new AbortController();
    const run = turns(controller);
    const options = {
      ...run.options,
      yieldTurn: async () => {
        controller.abort();
      },
    };
    const result = await searchTranscripts(
      many,
      parseQuery("bakery"),
      new LineIndexCache(),
      options,
    );
    expect(result).toBeNull();
    expect(run.reports.every((r) => !r.done)).toBe(true);
  });

  it("hands out reports that later turns do not change", async () => {
    const big = lines(...Array.from({ length: 1000 }, () => "bakery"));
    const run = turns();
    const seen: number[] = [];
    const options = {
      ...run.options,
      onProgress: (p: SearchProgress) => {
        run.reports.push(p);
        seen.push(p.hits[0]?.lines.length ?? 0);
      },
    };
    await searchTranscripts([big], parseQuery("bakery"), new LineIndexCache(), options);
    expect(seen.length).toBeGreaterThan(2);
    expect(seen[0]).toBeLessThan(1000);
    expect(run.reports.map((r) => r.hits[0]?.lines.length ?? 0)).toEqual(seen);
    expect(seen.at(-1)).toBe(1000);
  });
});

it("gives the page a frame after each report and plain turns otherwise", async () => {
  const a = lines(...Array.from({ length: 600 }, (_, i) => (i < 300 ? "nothing" : "bakery")));
  const steps: string[] = [];
  let clock = 0;
  await searchTranscripts([a], parseQuery("bakery"), new LineIndexCache(), {
    signal: new AbortController().signal,
    now: () => (clock += 5),
    turnMs: 8,
    yieldTurn: async () => {
      steps.push("turn");
    },
    yieldToDraw: async () => {
      steps.push("frame");
    },
    onProgress: (p) => steps.push(p.done ? "done" : `report ${p.hits[0]?.lines.length ?? 0}`),
  });
  // Each report is followed by a frame; the index steps and the first, empty match steps by turns.
  const reports = steps.flatMap((step, i) => (step.startsWith("report") ? [steps[i + 1]] : []));
  expect(reports.length).toBeGreaterThan(0);
  expect(reports.every((next) => next === "frame")).toBe(true);
  expect(steps.filter((step) => step === "frame")).toHaveLength(reports.length);
  expect(steps).toContain("turn");
  expect(steps.at(-1)).toBe("done");
});

describe("sentenceRange", () => {
  const word = (w: string, s: number) => ({
    word: w,
    startTime: s,
    endTime: s + 0.5,
    confidence: 1,
    speakerId: "spk-1",
  });
  const segment: Segment = {
    ...seg("s", "We sold bread. The bakery closed in May. Then we moved.", 10, 20),
    words: [
      word("We", 10),
      word("sold", 10.5),
      word("bread.", 11),
      word("The", 12),
      word("bakery", 12.5),
      word("closed", 13),
      word("in", 13.5),
      word("May.", 14),
      word("Then", 16),
      word("we", 16.5),
      word("moved.", 17),
    ],
  };
  it.each<[string, string, { text: string; startTime: number; endTime: number }]>([
    [
      "the sentence holding every term",
      "bakery may",
      { text: "The bakery closed in May.", startTime: 12, endTime: 14.5 },
    ],
    [
      "from the first term's sentence to the last's",
      "bread moved",
      {
        text: "We sold bread. The bakery closed in May. Then we moved.",
        startTime: 10,
        endTime: 17.5,
      },
    ],
    [
      "the first sentence that holds them all",
      "we",
      { text: "We sold bread.", startTime: 10, endTime: 11.5 },
    ],
  ])("%s", (_, typed, expected) => {
    expect(sentenceRange(segment, parseQuery(typed))).toEqual(expected);
  });

  it("takes the whole line when it has no timed words", () => {
    const plain = seg("p", "One. Two.", 3, 8);
    expect(sentenceRange(plain, parseQuery("two"))).toEqual({
      text: "One. Two.",
      startTime: 3,
      endTime: 8,
    });
  });
});
