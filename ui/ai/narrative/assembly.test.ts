import { describe, expect, it } from "vitest";
import type { Clip, Narrative, Section } from "../../model/types";
import { assembleNarrative, type AssemblyClock } from "./assemble";
import { isSimilarQuote, removeDuplicateClips } from "./duplicates";
import { validateNarrativeResponse, type NarrativeAnswer } from "./validate";

const clip = (start: number, end: number, extra: Record<string, unknown> = {}) => ({
  transcriptId: "t1",
  sourceFileName: "a.mov",
  speakerName: "Ana",
  quoteText: `quote ${start}`,
  startTime: start,
  endTime: end,
  rationale: "why",
  ...extra,
});

const answer = (sections: unknown[], extra: Record<string, unknown> = {}) => ({
  editorialSummary: "summary",
  sections,
  themes: [{ name: "Water", clipIds: ["c1"] }],
  totalDurationSeconds: 60,
  ...extra,
});

const section = (clips: unknown[], extra: Record<string, unknown> = {}) => ({
  title: "Opening",
  description: "desc",
  editorialRationale: "because",
  clips,
  durationSeconds: 999,
  ...extra,
});

describe("validateNarrativeResponse", () => {
  it.each([
    ["null", null, "Response is not an object"],
    ["a text", "sections", "Response is not an object"],
    ["an array", [1], "Response missing valid totalDurationSeconds"],
    [
      "a total as text",
      answer([section([])], { totalDurationSeconds: "60" }),
      "Response missing valid totalDurationSeconds",
    ],
    [
      "a total of 0",
      answer([section([])], { totalDurationSeconds: 0 }),
      "Response missing valid totalDurationSeconds",
    ],
    [
      "an infinite total",
      answer([section([])], { totalDurationSeconds: Infinity }),
      "Response missing valid totalDurationSeconds",
    ],
    ["no sections", answer([], {}), "Response missing sections array"],
    ["sections as an object", answer({} as unknown[]), "Response missing sections array"],
    ["a section that is a list", answer([section([]), []]), "Section 1 is not an object"],
    ["a title as number", answer([section([], { title: 7 })]), "Section 0 missing title"],
    [
      "clips as text",
      answer([section("none" as unknown as unknown[])]),
      "Section 0 missing clips array",
    ],
    [
      "a clip that is null",
      answer([section([clip(0, 5), null])]),
      "Section 0 clip 1 is not an object",
    ],
    [
      "a numeric transcript id",
      answer([section([clip(0, 5, { transcriptId: 3 })])]),
      "Section 0 clip 0 missing transcriptId",
    ],
    [
      "times as text",
      answer([section([]), section([clip(0, 5, { startTime: "0" })])]),
      "Section 1 clip 0 missing valid start/end times",
    ],
    [
      "no end time",
      answer([section([clip(0, 5, { endTime: undefined })])]),
      "Section 0 clip 0 missing valid start/end times",
    ],
    [
      "an end before the start",
      answer([section([clip(5, 5)])]),
      "Section 0 clip 0 has endTime <= startTime",
    ],
  ])("%s fails with its message", (_, value, message) => {
    expect(() => validateNarrativeResponse(value)).toThrow(new RegExp(`^${message}$`));
  });

  it("takes the first fault: a bad section before a bad clip of a later one", () => {
    const value = answer([section([clip(5, 1)]), section([], { title: null })]);
    expect(() => validateNarrativeResponse(value)).toThrow(
      "Section 0 clip 0 has endTime <= startTime",
    );
  });

  it("accepts a section with no clips", () => {
    expect(() => validateNarrativeResponse(answer([section([])]))).not.toThrow();
  });
});

let counter = 0;
const clock: AssemblyClock = {
  now: () => "2025-03-01T09:30:00.000Z",
  newId: () => `id-${++counter}`,
};

function assemble(value: unknown, feedback?: string) {
  validateNarrativeResponse(value);
  return assembleNarrative(value as NarrativeAnswer, feedback, clock);
}

describe("assembleNarrative", () => {
  it("drops clips under 3 s, keeps exactly 3 s, and highlights by the answer's flat order", () => {
    const narrative = assemble(
      answer(
        [
          section([clip(10, 12.9), clip(20, 30)]),
          section([clip(10.1, 13.1), clip(40, 42)], {
            narration: { text: "Meanwhile", estimatedDurationSeconds: 8 },
          }),
        ],
        { highlightedClipIndices: [1, 2, "3", 9] },
      ),
    );
    const [first, second] = narrative.sections as [Section, Section];
    expect(first.clips.map((c) => [c.startTime, c.highlighted])).toEqual([[20, true]]);
    // 13.1 − 10.1 is 2.9999999999999982 in binary: still exactly three seconds.
    expect(second.clips.map((c) => [c.startTime, c.highlighted])).toEqual([[10.1, true]]);
    expect(first.durationSeconds).toBe(10);
    expect(second.durationSeconds).toBeCloseTo(3, 9);
    expect(narrative.totalDurationSeconds).toBeCloseTo(13, 9);
    expect(second.narration).toEqual({ text: "Meanwhile", estimatedDurationSeconds: 8 });
    expect(first).not.toHaveProperty("narration");
  });

  it("builds the records with fresh ids, copied texts and computed durations", () => {
    counter = 0;
    const narrative = assemble(
      answer(
        [
          section([clip(1, 5.5, { quoteText: "Hello 😀", rationale: 5 })], {
            description: undefined,
          }),
        ],
        {
          editorialSummary: "Two acts.",
          reserveSections: [
            {
              title: "Extra",
              whyCut: "length",
              clips: [
                clip(0, 1, { durationSeconds: 99, whyCut: "w", suggestedPlacement: "after A" }),
              ],
            },
            "not a section",
          ],
          reserveClips: [
            clip(7, 9.5, { whyCut: "dup" }),
            clip(9, 12, { endTime: "12" }),
            clip(3, 2),
          ],
        },
      ),
      "Tighter.",
    );
    expect(narrative).toEqual({
      id: "id-3",
      createdAt: "2025-03-01T09:30:00.000Z",
      feedback: "Tighter.",
      sections: [
        {
          id: "id-2",
          title: "Opening",
          editorialRationale: "because",
          clips: [
            {
              id: "id-1",
              transcriptId: "t1",
              sourceFileName: "a.mov",
              speakerName: "Ana",
              quoteText: "Hello 😀",
              startTime: 1,
              endTime: 5.5,
              durationSeconds: 4.5,
              highlighted: false,
            },
          ],
          durationSeconds: 4.5,
        },
      ],
      totalDurationSeconds: 4.5,
      editorialSummary: "Two acts.",
      themes: [{ name: "Water", clipIds: ["c1"] }],
      reserveSections: [
        {
          title: "Extra",
          whyCut: "length",
          suggestedPlacement: "",
          clips: [
            {
              transcriptId: "t1",
              sourceFileName: "a.mov",
              speakerName: "Ana",
              quoteText: "quote 0",
              startTime: 0,
              endTime: 1,
              durationSeconds: 1,
              whyCut: "w",
              suggestedPlacement: "after A",
            },
          ],
        },
      ],
      reserveClips: [
        {
          transcriptId: "t1",
          sourceFileName: "a.mov",
          speakerName: "Ana",
          quoteText: "quote 7",
          startTime: 7,
          endTime: 9.5,
          durationSeconds: 2.5,
          whyCut: "dup",
        },
      ],
    });
  });

  it("stores no reserve lists and no feedback when there are none", () => {
    const narrative = assemble(
      answer([section([clip(0, 4)])], { reserveSections: [], reserveClips: "none" }),
    );
    expect(Object.keys(narrative)).not.toContain("reserveSections");
    expect(Object.keys(narrative)).not.toContain("reserveClips");
    expect(Object.keys(narrative)).not.toContain("feedback");
  });
});

function cut(...sections: Partial<Clip>[][]): Narrative {
  let n = 0;
  const built = sections.map((clips, s) => {
    const full = clips.map((c) => {
      const startTime = c.startTime ?? 0;
      const endTime = c.endTime ?? startTime + 5;
      return {
        id: `c${++n}`,
        transcriptId: "t1",
        sourceFileName: "a.mov",
        speakerName: "Ana",
        quoteText: `unrelated words number ${n}`,
        rationale: "",
        highlighted: false,
        ...c,
        startTime,
        endTime,
        durationSeconds: endTime - startTime,
      };
    });
    return {
      id: `s${s}`,
      title: `S${s}`,
      description: "",
      editorialRationale: "",
      clips: full,
      durationSeconds: full.reduce((sum, c) => sum + c.durationSeconds, 0),
    };
  });
  return {
    id: "n",
    createdAt: "",
    sections: built,
    totalDurationSeconds: built.reduce((sum, s) => sum + s.durationSeconds, 0),
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
  };
}

const ids = (n: Narrative) => n.sections.map((s) => [s.id, s.clips.map((c) => c.id)]);

describe("removeDuplicateClips", () => {
  it("keeps the longer of two clips with the same quote where it stands", () => {
    const n = cut(
      [{ startTime: 0, endTime: 4, quoteText: "The  river rose." }, { startTime: 100 }],
      [{ startTime: 50, endTime: 60, quoteText: " the river ROSE. " }],
    );
    const result = removeDuplicateClips(n);
    expect(ids(result)).toEqual([
      ["s0", ["c2"]],
      ["s1", ["c3"]],
    ]);
    expect(result.sections[0]!.durationSeconds).toBe(5);
    expect(result.totalDurationSeconds).toBe(15);
    // The given record is left as it was.
    expect(n.sections[0]!.clips).toHaveLength(2);
  });

  it("keeps the earlier of two equally long clips, also when binary noise differs", () => {
    // 138.2 − 125.4 is 12.799999999999983; 25.6 − 12.8 is 12.8.
    const n = cut(
      [{ startTime: 125.4, endTime: 138.2, quoteText: "same" }],
      [{ startTime: 12.8, endTime: 25.6, quoteText: "same" }],
    );
    expect(ids(removeDuplicateClips(n))).toEqual([["s0", ["c1"]]]);
  });

  it.each([
    [1.5, ["c1"]],
    [2, ["c1"]],
    [2.5, ["c1", "c2"]],
  ])("clips of one interview starting %d s apart with unrelated quotes keep %o", (gap, kept) => {
    const n = cut([
      { startTime: 10, endTime: 20 },
      { startTime: 10 + gap, endTime: 12 + gap },
    ]);
    expect(ids(removeDuplicateClips(n))).toEqual([["s0", kept]]);
  });

  it("does not compare start times across interviews", () => {
    const n = cut([{ startTime: 10 }, { startTime: 11, transcriptId: "t2" }]);
    expect(ids(removeDuplicateClips(n))).toEqual([["s0", ["c1", "c2"]]]);
  });

  it("removes a section left without clips and one that was already empty", () => {
    const n = cut(
      [{ startTime: 0, endTime: 9, quoteText: "we lost everything" }],
      [{ startTime: 40, endTime: 42, quoteText: "We lost everything!" }],
      [],
    );
    const result = removeDuplicateClips(n);
    expect(ids(result)).toEqual([["s0", ["c1"]]]);
    expect(result.totalDurationSeconds).toBe(9);
  });
});

describe("isSimilarQuote", () => {
  it.each([
    ["a b c d", "a b c d e", true], // 4 of 5 words shared
    ["a b c", "a b d", false], // 2 of 4
    ["a b c d e", "a b c x y", false], // 3 of 7
    ["well, we left.", "we left", true], // contained once punctuation is gone
    ["it was over", "so it was over, really, and then we went home to the farm", true],
    ["ça va", "a va bien", true], // only ASCII letters and digits survive
    ["!!!", "???", false], // nothing left to contain
    ["", "", false],
  ])("%j ~ %j: %s", (a, b, similar) => {
    expect(isSimilarQuote(a, b)).toBe(similar);
    expect(isSimilarQuote(b, a)).toBe(similar);
  });
});

/** The de-duplication written out step by step, comparing every pair. */
function referenceDeduplicate(n: Narrative): string[][] {
  const norm = (q: string) => q.trim().toLowerCase().replace(/\s+/g, " ");
  const keptTexts: string[] = [];
  const keptClips: Clip[] = [];
  const removed = new Set<string>();
  for (const section of n.sections) {
    for (const clip of section.clips) {
      const text = norm(clip.quoteText);
      let i = keptTexts.findIndex((k) => k === text || isSimilarQuote(text, k));
      if (i < 0) {
        i = keptClips.findIndex(
          (k) =>
            k.transcriptId === clip.transcriptId &&
            Math.abs(Math.round(k.startTime * 1000) - Math.round(clip.startTime * 1000)) <= 2000,
        );
      }
      if (i < 0) {
        keptTexts.push(text);
        keptClips.push(clip);
      } else if (
        Math.round(clip.durationSeconds * 1000) > Math.round(keptClips[i]!.durationSeconds * 1000)
      ) {
        removed.add(keptClips[i]!.id);
        keptTexts[i] = text;
        keptClips[i] = clip;
      } else {
        removed.add(clip.id);
      }
    }
  }
  return n.sections
    .map((s) => s.clips.filter((c) => !removed.has(c.id)).map((c) => c.id))
    .filter((ids) => ids.length > 0);
}

describe("removeDuplicateClips on many clips", () => {
  it("removes exactly what comparing every pair removes", () => {
    let seed = 7;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const vocabulary =
      "the river rose we ran out of the house and never looked back, said Ana!".split(" ");
    for (let round = 0; round < 20; round++) {
      const sections = Array.from({ length: 8 }, () =>
        Array.from({ length: 6 }, () => {
          const startTime = Math.floor(rand() * 600) / 10;
          const words = Array.from(
            { length: 1 + Math.floor(rand() * 7) },
            () => vocabulary[Math.floor(rand() * vocabulary.length)],
          );
          return {
            transcriptId: rand() < 0.5 ? "t1" : "t2",
            quoteText: words.join(rand() < 0.5 ? " " : "  "),
            startTime,
            endTime: startTime + 3 + Math.floor(rand() * 50) / 10,
          };
        }),
      );
      const n = cut(...sections);
      const result = removeDuplicateClips(n);
      expect(result.sections.map((s) => s.clips.map((c) => c.id))).toEqual(referenceDeduplicate(n));
    }
  });
});
