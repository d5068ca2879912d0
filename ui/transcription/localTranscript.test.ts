import { describe, expect, it } from "vitest";
import { convertLocalTranscript } from "./localTranscript";

const w = (word: string, start: number, end: number, probability?: number) =>
  probability === undefined ? { word, start, end } : { word, start, end, probability };

/** Segments as [speaker label, text, start, end, words as "text@start-end"]. */
function shape(answer: unknown) {
  const t = convertLocalTranscript(answer, "A.mov", "/m/A.mov");
  const label = (id: string) => t.speakers.find((s) => s.id === id)?.label ?? "?";
  return {
    speakers: t.speakers.map((s) => s.label),
    segments: t.segments.map((s) => [
      label(s.speakerId),
      s.text,
      s.startTime,
      s.endTime,
      s.words.map((x) => `${x.word}@${x.startTime}-${x.endTime}`).join(" "),
    ]),
    duration: t.durationSeconds,
  };
}

describe("convertLocalTranscript", () => {
  it.each([
    {
      name: "answer words go to the segment their middle falls in",
      answer: {
        duration: 9.5,
        segments: [
          { start: 0, end: 2, text: " Hello there." },
          { start: 3, end: 5, text: " Yes." },
        ],
        // "late" falls between the segments and goes to the earlier; "there." starts before
        // its segment ends.
        words: [w(" Hello", 0, 0.8), w(" there.", 1.5, 2.4), w("late", 2.5, 2.7), w("Yes.", 3, 4)],
      },
      expected: {
        speakers: ["Speaker 1"],
        segments: [
          ["Speaker 1", "Hello there.", 0, 2, "Hello@0-0.8 there.@1.5-2.4 late@2.5-2.7"],
          ["Speaker 1", "Yes.", 3, 5, "Yes.@3-4"],
        ],
        duration: 9.5,
      },
    },
    {
      name: "words with missing, reversed or negative times are dropped",
      answer: {
        segments: [{ start: 0, end: 3, text: "one two three" }],
        words: [
          w("one", 0, 1),
          { word: "nostart", end: 1.5 },
          w("reversed", 2, 1.9),
          w("negative", -1, 0.5),
          { word: "text", start: "2", end: 2.5 },
          w("three", 2, 3),
        ],
      },
      expected: {
        speakers: ["Speaker 1"],
        segments: [["Speaker 1", "one two three", 0, 3, "one@0-1 three@2-3"]],
        duration: 3,
      },
    },
    {
      // Words of their own come first; a segment without them shares its span among its text's.
      name: "speakers of the segments, in order of first appearance",
      answer: {
        segments: [
          { start: 0, end: 1, text: "Hi.", speaker: "SPEAKER_01", words: [w("Hi.", 0.1, 0.5)] },
          { start: 1, end: 2, text: "Hello.", speaker: 0 },
          { start: 2, end: 3, text: "Bye.", speaker: "SPEAKER_01" },
          { start: 5, end: 4, text: "backwards", speaker: "SPEAKER_09" },
        ],
        words: [w("ignored", 1, 2)],
      },
      expected: {
        speakers: ["SPEAKER_01", "0"],
        segments: [
          ["SPEAKER_01", "Hi.", 0, 1, "Hi.@0.1-0.5"],
          ["0", "Hello.", 1, 2, "Hello.@1-2"],
          ["SPEAKER_01", "Bye.", 2, 3, "Bye.@2-3"],
        ],
        duration: 3,
      },
    },
    {
      name: "words alone are cut at pauses longer than a second",
      answer: { words: [w("a", 0, 1), w("b", 2, 2.5), w("c", 3.6, 4, 0.4)] },
      expected: {
        speakers: ["Speaker 1"],
        segments: [
          ["Speaker 1", "a b", 0, 2.5, "a@0-1 b@2-2.5"],
          ["Speaker 1", "c", 3.6, 4, "c@3.6-4"],
        ],
        duration: 4,
      },
    },
    {
      name: "an answer that is no transcript gives an empty one",
      answer: ["not", "an", "answer"],
      expected: { speakers: [], segments: [], duration: 0 },
    },
  ])("$name", ({ answer, expected }) => {
    expect(shape(answer)).toEqual(expected);
  });

  it("is a transcript made on this machine with the answer's text and word probabilities", () => {
    const t = convertLocalTranscript(
      {
        text: " Hello there. ",
        segments: [{ start: 0, end: 1, text: "Hello there." }],
        words: [w("Hello", 0, 0.4, 0.75), w("there.", 0.5, 1)],
      },
      "Interview.MOV",
      "/m/Interview.MOV",
    );
    expect(t).toMatchObject({
      sourceFileName: "Interview.MOV",
      mediaFilePath: "/m/Interview.MOV",
      importMethod: "local",
      rawText: "Hello there.",
      soundbiteVersions: [],
      activeSoundbiteVersionIndex: 0,
    });
    expect(t.speakers).toEqual([
      { id: t.segments[0]?.speakerId, label: "Speaker 1", name: "Speaker 1", role: "subject" },
    ]);
    expect(t.words.map((x) => x.confidence)).toEqual([0.75, 1]);
    expect(t.words).toEqual(t.segments.flatMap((s) => s.words));
  });
});
