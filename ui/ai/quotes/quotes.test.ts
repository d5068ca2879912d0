import { describe, expect, it } from "vitest";
import type { Clip, Narrative, Transcript, Word } from "../../model/types";
import { spoken } from "../../testing/sampleProject";
import { canonicalWords, plainWords } from "./normalise";
import { checkQuote, findQuoteTiming, type QuoteStatus } from "./check";
import { applyClipTiming, applyTranscriptSoundbiteTiming, fixAllClips, reportClip } from "./fix";
import { countStatuses, quoteSummary } from "./summary";

function interview(id: string, words: Word[]): Transcript {
  return {
    id,
    sourceFileName: `${id}.mp4`,
    mediaFilePath: `/media/${id}.mp4`,
    speakers: [{ id: "spk-1", label: "Speaker A", name: "Ana", role: "subject" }],
    segments: [],
    words,
    importMethod: "assemblyai",
    rawText: words.map((w) => w.word).join(" "),
    durationSeconds: 120,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

// 10 s: the flood line (with a filler); 20 s: a number; 50 s (40 s later than 10 s): the
// harbour line, said once more at 90 s.
const river = interview("t-river", [
  ...spoken("The water came, um, overnight and took the bridge.", 10),
  ...spoken("We lost forty-two houses that spring.", 20),
  ...spoken("Nobody from the council ever came to the harbour.", 50),
  ...spoken("Nobody from the council ever came to the harbour.", 90),
]);
const untimed = { ...interview("t-notes", []), importMethod: "text" as const };
const transcripts = [river, untimed];

const flood = { start: 10, end: 14.4 }; // 10 words
const houses = { start: 20, end: 22.9 }; // 6 words
const harbour50 = { start: 50, end: 54.4 };

describe("plainWords and canonicalWords", () => {
  it.each([
    ["Case, punctuation  and\tspace", ["case", "punctuation", "and", "space"]],
    ["Don’t — well-known", ["dont", "well", "known"]],
    ["1,500 people, 2.5 miles, 30%", ["1500", "people", "2.5", "miles", "30", "percent"]],
    ["Café déjà vu", ["cafe", "deja", "vu"]],
  ])("plain words of %j", (text, words) => {
    expect(plainWords(text)).toEqual(words);
  });

  it.each([
    ["um we uh lost forty-two houses", ["we", "lost", "42", "houses"]],
    ["one hundred and five", ["105"]],
    ["three thousand two hundred", ["3200"]],
    ["two forty", ["2", "40"]],
    ["bread and butter", ["bread", "and", "butter"]],
    ["a hundred and twenty", ["120"]],
    ["a thousand", ["1000"]],
    ["07 and 7.0", ["7", "and", "7"]],
  ])("canonical words of %j", (text, words) => {
    expect(canonicalWords(plainWords(text)).map((c) => c.word)).toEqual(words);
  });
});

describe("checkQuote and findQuoteTiming", () => {
  it.each([
    [
      "the exact quote",
      "The water came, um, overnight and took the bridge.",
      "t-river",
      flood,
      "matches",
      null,
    ],
    [
      "another case and punctuation",
      "the water came um overnight and took the bridge",
      "t-river",
      flood,
      "matches",
      null,
    ],
    [
      "a dropped um",
      "The water came overnight and took the bridge.",
      "t-river",
      flood,
      "close",
      null,
    ],
    ["digits for number words", "We lost 42 houses that spring.", "t-river", houses, "close", null],
    [
      "one word changed in a short quote",
      "We lost forty-two boats that spring.",
      "t-river",
      houses,
      "differs",
      null,
    ],
    [
      "a quote from 40 s later",
      "Nobody from the council ever came to the harbour.",
      "t-river",
      flood,
      "differs",
      harbour50,
    ],
    [
      "a quote said nowhere",
      "The mayor apologised to every family.",
      "t-river",
      flood,
      "differs",
      null,
    ],
    ["a transcript without words", "Anything at all.", "t-notes", flood, "no timing", null],
    ["an unknown transcript", "Anything at all.", "t-gone", flood, "no timing", null],
  ])("%s", (_, text, transcriptId, times, status, fix) => {
    const quote = { text, transcriptId, startTime: times.start, endTime: times.end };
    expect(checkQuote(transcripts, quote).status).toBe(status);
    const timing = findQuoteTiming(transcripts, quote);
    if (status === "differs") {
      expect(timing && { start: timing.startTime, end: timing.endTime }).toEqual(fix);
    }
  });

  it("prefers the occurrence nearest the answered times", () => {
    const quote = (startTime: number) => ({
      text: "nobody from the council ever came to the harbour",
      transcriptId: "t-river",
      startTime,
      endTime: startTime + 4,
    });
    expect(findQuoteTiming(transcripts, quote(80))).toMatchObject({ startTime: 90, endTime: 94.4 });
    expect(findQuoteTiming(transcripts, quote(60))).toMatchObject({ startTime: 50, endTime: 54.4 });
  });

  it("finds a quote with a dropped filler and a number form elsewhere, times from the spoken words", () => {
    const timing = findQuoteTiming(transcripts, {
      text: "The water came overnight and took the bridge. We lost 42 houses",
      transcriptId: "t-river",
      startTime: 70,
      endTime: 75,
    });
    // Starts at "The" (10 s) and ends with "houses" (the 4th word at 20 s: 21.5 + 0.4).
    expect(timing).toEqual({ startTime: 10, endTime: 21.9, distance: 0 });
  });

  it("shows the transcript's own words of a differing range and marks those the quote lacks", () => {
    const check = checkQuote(transcripts, {
      text: "We lost forty-two boats that spring.",
      transcriptId: "t-river",
      startTime: houses.start,
      endTime: houses.end,
    });
    expect(check.transcriptText).toBe("We lost forty-two houses that spring.");
    expect(check.rangeWords.filter((w) => !w.inQuote).map((w) => w.text)).toEqual(["houses"]);
  });

  it("counts a range cut in the middle of a word by where most of the word lies", () => {
    const quote = { text: "We lost forty-two houses that spring.", transcriptId: "t-river" };
    // Starts 0.1 s after "We" begins and ends 0.1 s before "spring." ends.
    expect(checkQuote(transcripts, { ...quote, startTime: 20.1, endTime: 22.8 }).status).toBe(
      "matches",
    );
    // Starts after the middle of "We".
    expect(checkQuote(transcripts, { ...quote, startTime: 20.3, endTime: 22.9 }).status).toBe(
      "differs",
    );
  });
});

function clip(id: string, quoteText: string, startTime: number, endTime: number): Clip {
  return {
    id,
    transcriptId: "t-river",
    sourceFileName: "t-river.mp4",
    speakerName: "Ana",
    quoteText,
    startTime,
    endTime,
    rationale: "",
    durationSeconds: endTime - startTime,
    highlighted: false,
  };
}

function narrativeOf(...sections: Clip[][]): Narrative {
  const built = sections.map((clips, i) => ({
    id: `s${i}`,
    title: `Section ${i}`,
    description: "",
    editorialRationale: "",
    clips,
    durationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
  }));
  return {
    id: "n1",
    createdAt: "2026-01-02T03:04:05.678Z",
    sections: built,
    totalDurationSeconds: built.reduce((sum, s) => sum + s.durationSeconds, 0),
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
  };
}

describe("fixing times", () => {
  const harbourQuote = "Nobody from the council ever came to the harbour.";
  const fabricated = "The mayor apologised to every family.";

  it("moves one clip and recounts its section and the narrative, keeping the quote", () => {
    const narrative = narrativeOf(
      [clip("c1", harbourQuote, 30, 32), clip("c2", "We lost 42 houses that spring.", 20, 22.9)],
      [clip("c3", fabricated, 60, 65)],
    );
    const { fix } = reportClip(transcripts, narrative.sections[0]!.clips[0]!);
    expect(fix).toMatchObject({ startTime: 50, endTime: 54.4 });
    const fixed = applyClipTiming(narrative, "c1", fix!);
    const moved = fixed.sections[0]!.clips[0]!;
    expect(moved).toMatchObject({ startTime: 50, endTime: 54.4, quoteText: harbourQuote });
    expect(moved.durationSeconds).toBeCloseTo(4.4, 9);
    expect(fixed.sections[0]!.durationSeconds).toBeCloseTo(4.4 + 2.9, 9);
    expect(fixed.totalDurationSeconds).toBeCloseTo(4.4 + 2.9 + 5, 9);
    expect(fixed.sections[1]).toBe(narrative.sections[1]);
    expect(applyClipTiming(narrative, "missing", fix!)).toBe(narrative);
  });

  it("fixes every clip that can be fixed and leaves the rest", () => {
    const narrative = narrativeOf(
      [clip("c1", harbourQuote, 30, 32), clip("c2", fabricated, 60, 65)],
      [clip("c3", "We lost forty-two houses that spring.", 20, 22.9)],
    );
    const { narrative: fixed, fixed: count } = fixAllClips(narrative, transcripts);
    expect(count).toBe(1);
    expect(fixed.sections[0]!.clips.map((c) => [c.startTime, c.endTime])).toEqual([
      [50, 54.4],
      [60, 65],
    ]);
    expect(fixed.sections[1]).toBe(narrative.sections[1]);
    const statuses = fixed.sections.flatMap((s) =>
      s.clips.map((c) => reportClip(transcripts, c).check.status),
    );
    expect(statuses).toEqual(["matches", "differs", "matches"]);
    expect(fixAllClips(fixed, transcripts)).toEqual({ narrative: fixed, fixed: 0 });
  });

  it("moves a soundbite inside whichever version holds it", () => {
    const sb = {
      id: "sb1",
      transcriptId: "t-river",
      sourceFileName: "t-river.mp4",
      speakerName: "Ana",
      speakerId: "spk-1",
      text: harbourQuote,
      startTime: 1,
      endTime: 2,
      durationSeconds: 1,
      aiSelected: true,
      userSelected: false,
    };
    const withVersions: Transcript = {
      ...river,
      soundbiteVersions: [
        {
          id: "v1",
          label: "Original Segments",
          soundbites: [],
          createdAt: "",
          isSegmentBased: true,
          durationRange: null,
        },
        {
          id: "v2",
          label: "AI (Sonnet)",
          soundbites: [sb],
          createdAt: "",
          isSegmentBased: false,
          durationRange: null,
        },
      ],
    };
    const moved = applyTranscriptSoundbiteTiming(withVersions, "sb1", {
      startTime: 50,
      endTime: 54.4,
    });
    expect(moved.soundbiteVersions[1]!.soundbites[0]).toMatchObject({
      startTime: 50,
      endTime: 54.4,
      text: harbourQuote,
    });
    expect(moved.soundbiteVersions[0]).toBe(withVersions.soundbiteVersions[0]);
    expect(applyTranscriptSoundbiteTiming(withVersions, "nope", { startTime: 0, endTime: 1 })).toBe(
      withVersions,
    );
  });
});

describe("quoteSummary", () => {
  it.each([
    [[...Array(42)].map(() => "matches" as const), "All 42 quotes match the transcript"],
    [
      [...Array(39)].map((): QuoteStatus => "close").concat(["differs", "differs", "differs"]),
      "3 of 42 quotes differ from the transcript",
    ],
    [["matches", "close"] as const, "All 2 quotes match the transcript"],
    [
      ["matches", "no timing"] as const,
      "1 of 2 quotes match the transcript; 1 cannot be checked (no word timing)",
    ],
    [["no timing"] as const, "Quotes cannot be checked: the transcripts have no word timing"],
    [[] as const, ""],
  ])("%j", (statuses, text) => {
    expect(quoteSummary(countStatuses(statuses))).toBe(text);
  });
});
