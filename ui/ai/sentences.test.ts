import { describe, expect, it } from "vitest";
import type { Segment } from "../model/types";
import { isSentenceEnd, sentenceAbbreviations, splitIntoSentences } from "./sentences";

describe("isSentenceEnd", () => {
  it.each([
    ["Dr.", false],
    ["3.", false],
    ["A.", false],
    ["done...", false],
    ["done..", false],
    ["U.S.", false],
    ["e.g.", false],
    ["Sept.", false],
    ["PhD.", false],
    ["done", false],
    ["", false],
    ['"', false],
    ["done.", true],
    ["really?!", true],
    ["why?", true],
    ['done."', true],
    ["done.”", true],
    ["done.’", true],
    ["(done.)", true],
    ["[done!]", true],
    ["done.»", true],
    ["AB.", true],
    ["12a.", true],
    ["é.", true],
  ])("%j ends a sentence: %s", (word, ends) => {
    expect(isSentenceEnd(word)).toBe(ends);
  });

  it("knows the 64 abbreviations", () => {
    expect(sentenceAbbreviations.size).toBe(64);
  });
});

const segment = (words: [string, number, number][], text = "own text"): Segment => ({
  id: "s",
  speakerId: "spk",
  text,
  startTime: 100,
  endTime: 200,
  words: words.map(([word, startTime, endTime]) => ({
    word,
    startTime,
    endTime,
    confidence: 1,
    speakerId: "spk",
  })),
});

describe("splitIntoSentences", () => {
  it("times each sentence from its own words and keeps a tail without an end", () => {
    expect(
      splitIntoSentences(
        segment([
          ["We", 1, 1.2],
          ["met", 1.2, 1.5],
          ["Dr.", 1.5, 1.8],
          ["Lee.", 1.8, 2.4],
          ["Really?", 3, 3.5],
          [" and ", 4, 4.2],
          ["so", 4.2, 4.6],
        ]),
      ),
    ).toEqual([
      { text: "We met Dr. Lee.", startTime: 1, endTime: 2.4 },
      { text: "Really?", startTime: 3, endTime: 3.5 },
      { text: "and  so", startTime: 4, endTime: 4.6 },
    ]);
  });

  it("gives a segment without words as one sentence with its own text and times", () => {
    expect(splitIntoSentences(segment([], "Silence."))).toEqual([
      { text: "Silence.", startTime: 100, endTime: 200 },
    ]);
    const noList = { ...segment([], "x"), words: undefined } as unknown as Segment;
    expect(splitIntoSentences(noList)).toEqual([{ text: "x", startTime: 100, endTime: 200 }]);
  });
});
