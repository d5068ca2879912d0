import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { parseSrtTranscript } from "./srt";

const srtFile = (name: string) =>
  readFileSync(new URL(`../../tests/fixtures/srt/${name}`, import.meta.url), "utf8");

function cues(text: string) {
  return parseSrtTranscript(text, "talk.srt", "", "Speaker").segments.map((s) => [
    s.text,
    s.startTime,
    s.endTime,
  ]);
}

const MONSTERS = [
  ["我有个点子 OK, look, I think I have a plan here.", 1897.894, 1899.928],
  ["我们要拿一堆汤匙 Using mainly spoons,", 1899.931, 1901.931],
  [
    "挖一条隧道 然后把她丢到野外去 we dig a tunnel under the city and release it into the wild.",
    1901.933,
    1903.435,
  ],
];

describe("parseSrtTranscript", () => {
  it("reads a file's cues in file order as one speaker's segments", () => {
    const t = parseSrtTranscript(srtFile("monsters.srt"), "monsters.srt", "/m/a.mov", "Speaker");
    expect(cues(srtFile("monsters.srt"))).toEqual(MONSTERS);
    expect(t.speakers).toEqual([
      { id: t.speakers[0]?.id, label: "Speaker 1", name: "Speaker", role: "subject" },
    ]);
    expect(t).toMatchObject({
      sourceFileName: "monsters.srt",
      mediaFilePath: "/m/a.mov",
      importMethod: "srt",
      rawText: MONSTERS.map((c) => c[0]).join("\n"),
      durationSeconds: 1903.435,
      soundbiteVersions: [],
      activeSoundbiteVersionIndex: 0,
    });
    expect(t.words).toEqual(t.segments.flatMap((s) => s.words));
  });

  it.each([
    ["CR LF line ends", srtFile("monsters-win.srt")],
    ["lone CR line ends", srtFile("monsters.srt").replaceAll("\n", "\r")],
    ["a byte-order mark", "\uFEFF" + srtFile("monsters.srt")],
  ])("reads the same cues from a file with %s", (_, text) => {
    expect(cues(text)).toEqual(MONSTERS);
  });

  it("reads a file with a byte-order mark, CR LF and a trailing blank line", () => {
    expect(cues(srtFile("SRT-BOM-CRLF-ExtendedChars.srt"))).toEqual([
      [
        '- <font color="#D81D1D">Subtitles Author</font> - -- <font color="#138CE7">www.example.com</font> --',
        36.038,
        40.944,
      ],
      ["Hello.", 333.959, 335.961],
      ["Where are you?", 338.005, 340.13],
      ["♪ Song lyric ♪", 3346.427, 3350.383],
      ["♪ Another song lyric ♪", 3350.38, 3355.306],
    ]);
  });

  it("keeps cues out of order as they are, the last one giving the duration", () => {
    const t = parseSrtTranscript(srtFile("monsters-bad-order.srt"), "b.srt", "", "Speaker");
    expect(t.segments.map((s) => s.startTime)).toEqual([1899.931, 1897.894, 1901.933]);
    expect(t.durationSeconds).toBe(1903.435);
  });

  it("gives each word of a cue an equal share of its time", () => {
    const t = parseSrtTranscript("1\n00:00:01,000 --> 00:00:03,000\none two\n", "a.srt", "", "S");
    expect(t.words).toEqual([
      { word: "one", startTime: 1, endTime: 2, confidence: 0.5, speakerId: t.speakers[0]?.id },
      { word: "two", startTime: 2, endTime: 3, confidence: 0.5, speakerId: t.speakers[0]?.id },
    ]);
  });

  it.each([
    ["an empty file", ""],
    ["white space only", " \n\n \r\n"],
    ["a header block without timing", "WEBVTT\n\nNOTE this is\nnot subrip"],
    ["a cue whose text is empty", "1\n00:00:01,000 --> 00:00:02,000\n   \n"],
    ["a cue with a dot before the milliseconds", "1\n00:00:01.000 --> 00:00:02.000\nHi"],
    ["a cue with a one-digit hour", "1\n0:00:01,000 --> 0:00:02,000\nHi"],
    ["a cue without its number", "00:00:01,000 --> 00:00:02,000\nHi\n"],
    ["binary bytes", "\u0000\u0001\u0002PNG\u0000\uFFFD\uFFFD\n\n\u0007"],
  ])("finds no cue in %s: an empty transcript of duration 0", (_, text) => {
    const t = parseSrtTranscript(text, "x.srt", "", "Speaker");
    expect([t.segments, t.words, t.rawText, t.durationSeconds]).toEqual([[], [], "", 0]);
  });

  it("skips stray blocks between cues and keeps the timing line's trailing text out", () => {
    const text =
      "Title\n\n1\n00:00:00,500 --> 00:00:01,500 X1:40\n  Hello\nthere  \n\nstray\n\n" +
      "2\n00:00:02,000-->00:00:04,000\nAgain\n";
    expect(cues(text)).toEqual([
      ["Hello there", 0.5, 1.5],
      ["Again", 2, 4],
    ]);
  });
});
