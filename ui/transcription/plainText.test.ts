import { describe, expect, it } from "vitest";
import { estimateSpokenSeconds, parsePlainTranscript } from "./plainText";

function segments(text: string, duration: number) {
  return parsePlainTranscript(text, "notes.txt", "", "Speaker", duration).segments.map((s) => [
    s.text,
    s.startTime,
    s.endTime,
    s.words.map((w) => w.word),
  ]);
}

describe("parsePlainTranscript", () => {
  it("gives every sentence the same share of the duration", () => {
    expect(segments("First point. Second point! Third", 30)).toEqual([
      ["First point.", 0, 10, ["First", "point."]],
      ["Second point!", 10, 20, ["Second", "point!"]],
      ["Third", 20, 30, ["Third"]],
    ]);
  });

  it.each([
    [
      "text without sentence punctuation",
      "just talking here",
      [["just talking here", 0, 6, ["just", "talking", "here"]]],
    ],
    ["an empty text", "", [["", 0, 6, []]]],
    ["white space only", " \n\t ", [["", 0, 6, []]]],
    [
      "runs of end marks and a blank remainder",
      "Wait... what?!  \n",
      [
        ["Wait...", 0, 3, ["Wait..."]],
        ["what?!", 3, 6, ["what?!"]],
      ],
    ],
  ])("reads %s", (_, text, expected) => {
    expect(segments(text, 6)).toEqual(expected);
  });

  it("keeps the text as read, one speaker and low-confidence words sharing their sentence", () => {
    const text = "Hello there.\r\nSecond line";
    const t = parsePlainTranscript(text, "notes.txt", "/m/a.wav", "Speaker", 8);
    const speakerId = t.speakers[0]?.id;
    expect(t).toMatchObject({
      sourceFileName: "notes.txt",
      mediaFilePath: "/m/a.wav",
      speakers: [{ label: "Speaker 1", name: "Speaker", role: "subject" }],
      importMethod: "text",
      rawText: text,
      durationSeconds: 8,
    });
    expect(t.words).toEqual([
      { word: "Hello", startTime: 0, endTime: 2, confidence: 0.1, speakerId },
      { word: "there.", startTime: 2, endTime: 4, confidence: 0.1, speakerId },
      { word: "Second", startTime: 4, endTime: 6, confidence: 0.1, speakerId },
      { word: "line", startTime: 6, endTime: 8, confidence: 0.1, speakerId },
    ]);
  });
});

describe("estimateSpokenSeconds", () => {
  it.each([
    ["a b c", 1.2],
    [" a b c ", 2],
    ["", 0.4],
    ["one\n\ntwo\tthree  four", 1.6],
  ])("%j lasts %f s at 150 words a minute", (text, seconds) => {
    expect(estimateSpokenSeconds(text)).toBeCloseTo(seconds, 10);
  });
});
