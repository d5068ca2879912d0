import { describe, expect, it } from "vitest";
import type { Clip, Narrative, Transcript, Word } from "../../model/types";
import { captionCues, writeSrt, writeWebVtt } from "./captions";

const word = (text: string, startTime: number, endTime: number): Word => ({
  word: text,
  startTime,
  endTime,
  confidence: 1,
  speakerId: "s1",
});

// Twenty eight-letter words, half a second apart, from 30 s on: four fit on a line of 42.
const long = Array.from({ length: 20 }, (_, i) =>
  word(`word${String(i).padStart(2, "0")}xx`, 30 + i * 0.5, 30 + i * 0.5 + 0.4),
);
const interview: Transcript = {
  id: "t1",
  sourceFileName: "A001.mov",
  mediaFilePath: "/m/A001.mov",
  speakers: [{ id: "s1", label: "A", name: "Maria Lopez", role: "subject" }],
  segments: [],
  words: [word("We", 10, 10.4), word("built", 10.5, 11), word("it.", 11.1, 12), ...long],
  importMethod: "assemblyai",
  rawText: "",
  durationSeconds: 60,
  soundbiteVersions: [],
  activeSoundbiteVersionIndex: 0,
};

const clip = (id: string, startTime: number, endTime: number, quoteText: string): Clip => ({
  id,
  transcriptId: "t1",
  sourceFileName: "A001.mov",
  speakerName: "Maria Lopez",
  quoteText,
  startTime,
  endTime,
  rationale: "",
  durationSeconds: endTime - startTime,
  highlighted: false,
});

const narrative = (clips: Clip[]): Narrative => ({
  id: "n1",
  createdAt: "2027-01-01T00:00:00.000Z",
  sections: [
    { id: "s", title: "S", description: "", editorialRationale: "", clips, durationSeconds: 0 },
  ],
  totalDurationSeconds: 0,
  editorialSummary: "",
  themes: [],
  modelChoice: "claude",
});

// The model's quote differs from what was said: captions carry the transcript's words.
const cut = narrative([clip("c1", 10.2, 11.9, "We made it"), clip("c2", 30, 39.9, "…")]);

describe("captions of a cut", () => {
  it("writes SRT with the transcript's words, first clip at zero, long clips split at words", () => {
    expect(writeSrt(captionCues(cut, [interview], 25, { speakerNames: false }))).toBe(
      [
        "1",
        "00:00:00,000 --> 00:00:02,000",
        "We built it.",
        "",
        "2",
        "00:00:02,000 --> 00:00:06,000",
        "word00xx word01xx word02xx word03xx",
        "word04xx word05xx word06xx word07xx",
        "",
        "3",
        "00:00:06,000 --> 00:00:10,000",
        "word08xx word09xx word10xx word11xx",
        "word12xx word13xx word14xx word15xx",
        "",
        "4",
        "00:00:10,000 --> 00:00:11,920",
        "word16xx word17xx word18xx word19xx",
        "",
      ].join("\n"),
    );
  });

  it("writes WebVTT, names the speaker where the speaker changes, and escapes markup", () => {
    const other = { ...clip("c3", 10, 12, ""), speakerName: "Rosa <Lind> & Co\n" };
    const text = writeWebVtt(
      captionCues(
        narrative([cut.sections[0]!.clips[0]!, cut.sections[0]!.clips[0]!, other]),
        [interview],
        25,
        {
          speakerNames: true,
        },
      ),
    );
    expect(text).toBe(
      [
        "WEBVTT",
        "",
        "00:00:00.000 --> 00:00:02.000",
        "Maria Lopez: We built it.",
        "",
        "00:00:02.000 --> 00:00:04.000",
        "We built it.",
        "",
        "00:00:04.000 --> 00:00:06.000",
        "Rosa &lt;Lind> &amp; Co: We built it.",
        "",
      ].join("\n"),
    );
  });

  it("keeps every line within 42 characters and every cue within two lines", () => {
    const cues = captionCues(
      narrative([clip("c2", 30, 39.9, "")]),
      [{ ...interview, words: [word("x".repeat(100), 30, 31), ...long] }],
      23.976,
      { speakerNames: true },
    );
    for (const cue of cues) {
      expect(cue.lines.length).toBeLessThanOrEqual(2);
      for (const line of cue.lines) expect(line.length).toBeLessThanOrEqual(42);
      expect(cue.end).toBeGreaterThan(cue.start);
    }
    expect(cues[0]!.start).toBe(0);
  });

  it("spreads the quote over a clip whose transcript has no words", () => {
    const bare = { ...interview, words: [] };
    const cues = captionCues(narrative([clip("c1", 0, 4, "One two three")]), [bare], 25, {
      speakerNames: false,
    });
    expect(cues).toEqual([{ start: 0, end: 4, lines: ["One two three"] }]);
  });
});
