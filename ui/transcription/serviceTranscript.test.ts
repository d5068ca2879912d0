import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { convertServiceTranscript } from "./serviceTranscript";

const fixture = (path: string): Record<string, unknown> =>
  JSON.parse(readFileSync(new URL(path, import.meta.url), "utf8")) as Record<string, unknown>;

// Recorded answers of the speech service.
const speakerLabelled = fixture(
  "../../tests/fixtures/speech/transcript_completed_speaker_labels.openapi-example.json",
);
const wordsOnly = fixture("../../tests/fixtures/speech/transcript_completed.json");

const word = (text: string, start: number, end: number, confidence = 0.9) => ({
  text,
  start,
  end,
  confidence,
});

/** The parts of a transcript a test compares, with speaker ids replaced by their labels. */
function shape(t: ReturnType<typeof convertServiceTranscript>) {
  const label = (id: string) => t.speakers.find((s) => s.id === id)?.label ?? "?";
  return {
    speakers: t.speakers.map((s) => [s.label, s.name, s.role]),
    segments: t.segments.map((s) => [label(s.speakerId), s.text, s.startTime, s.endTime]),
    durationSeconds: t.durationSeconds,
  };
}

describe("convertServiceTranscript of recorded answers", () => {
  it("turns speaker-labelled utterances into segments in seconds", () => {
    const t = convertServiceTranscript(speakerLabelled, "Interview.MOV", "/m/Interview.MOV");
    const utterance = (speakerLabelled.utterances as Record<string, unknown>[])[0] as {
      text: string;
      words: { text: string; start: number; end: number; confidence: number }[];
    };
    expect(shape(t)).toEqual({
      speakers: [["A", "A", "subject"]],
      segments: [["A", utterance.text, 0.25, 26.95]],
      durationSeconds: 281,
    });
    expect(t).toMatchObject({
      sourceFileName: "Interview.MOV",
      mediaFilePath: "/m/Interview.MOV",
      importMethod: "assemblyai",
      rawText: speakerLabelled.text,
      soundbiteVersions: [],
      activeSoundbiteVersionIndex: 0,
    });
    const speakerId = t.speakers[0]?.id;
    expect(t.words).toEqual(
      utterance.words.map((w) => ({
        word: w.text,
        startTime: w.start / 1000,
        endTime: w.end / 1000,
        confidence: w.confidence,
        speakerId,
      })),
    );
    expect(t.segments[0]?.words).toEqual(t.words);
  });

  it("cuts a words-only answer at every pause longer than a second, as Speaker A", () => {
    const t = convertServiceTranscript(wordsOnly, "talk.wav", "/m/talk.wav");
    const raw = wordsOnly.words as { text: string; start: number; end: number }[];
    expect(t.speakers.map((s) => [s.label, s.name, s.role])).toEqual([
      ["Speaker A", "Speaker A", "subject"],
    ]);
    // Where the recording pauses for more than a second, counted independently here.
    const cuts = raw.flatMap((w, i) => (i > 0 && w.start - raw[i - 1]!.end > 1000 ? [i] : []));
    expect(cuts).toHaveLength(6);
    expect(t.segments).toHaveLength(cuts.length + 1);
    expect(t.segments.map((s) => s.startTime)).toEqual(
      [0, ...cuts].map((i) => raw[i]!.start / 1000),
    );
    expect(t.words.map((w) => w.word)).toEqual(raw.map((w) => w.text));
    expect(t.segments[0]?.text).toBe(
      raw
        .slice(0, cuts[0])
        .map((w) => w.text)
        .join(" "),
    );
    expect(t.durationSeconds).toBe(281);
  });

  it("gives an empty transcript for a job that is still queued", () => {
    const queued = fixture("../../tests/fixtures/speech/transcript_queued.json");
    expect(shape(convertServiceTranscript(queued, "a.mp4", "/a.mp4"))).toEqual({
      speakers: [],
      segments: [],
      durationSeconds: 0,
    });
  });
});

describe("convertServiceTranscript rules", () => {
  const utterance = (speaker: unknown, text: string, start: number, end: number) => ({
    speaker,
    text,
    start,
    end,
    words: [word(text, start, end)],
  });

  it.each([
    {
      name: "one speaker per distinct label, in order of first appearance",
      job: {
        utterances: [
          utterance("B", "Hi.", 0, 1000),
          utterance("A", "Hello.", 1200, 2000),
          utterance("B", "Bye.", 2500, 3000),
        ],
        audio_duration: 4,
      },
      expected: {
        speakers: [
          ["B", "B", "subject"],
          ["A", "A", "subject"],
        ],
        segments: [
          ["B", "Hi.", 0, 1],
          ["A", "Hello.", 1.2, 2],
          ["B", "Bye.", 2.5, 3],
        ],
        durationSeconds: 4,
      },
    },
    {
      name: "an empty utterance list wins over words",
      job: { utterances: [], words: [word("x", 0, 100)], audio_duration: 0 },
      expected: { speakers: [], segments: [], durationSeconds: 0 },
    },
    {
      name: "a pause of exactly one second does not cut, one millisecond more does",
      job: {
        words: [word("a", 0, 500), word("b", 1500, 2000), word("c", 3001, 3500)],
        audio_duration: null,
      },
      expected: {
        speakers: [["Speaker A", "Speaker A", "subject"]],
        segments: [
          ["Speaker A", "a b", 0, 2],
          ["Speaker A", "c", 3.001, 3.5],
        ],
        durationSeconds: 3.5,
      },
    },
    {
      name: "neither utterances nor words",
      job: { status: "completed", text: "lost", utterances: null, words: null },
      expected: { speakers: [], segments: [], durationSeconds: 0 },
    },
    {
      name: "an utterance without speaker or words, and one with a numeric speaker",
      job: {
        utterances: [
          { text: "Nobody.", start: 0, end: 900 },
          { speaker: 2, start: 1000, end: 2000, words: [word("Two", 1000, 2000)] },
        ],
      },
      expected: {
        speakers: [
          ["Unknown", "Unknown", "subject"],
          ["2", "2", "subject"],
        ],
        segments: [
          ["Unknown", "Nobody.", 0, 0.9],
          ["2", "Two", 1, 2],
        ],
        durationSeconds: 2,
      },
    },
  ])("$name", ({ job, expected }) => {
    expect(shape(convertServiceTranscript(job, "f.mp4", "/f.mp4"))).toEqual(expected);
  });

  it("never throws on answers of the wrong shape", () => {
    for (const job of [
      null,
      "completed",
      42,
      { utterances: [null, 1, { words: [null, { start: "x" }] }] },
      { words: [{}, { text: 3 }] },
    ]) {
      const t = convertServiceTranscript(job, "f.mp4", "/f.mp4");
      expect(JSON.parse(JSON.stringify(t))).toEqual(t);
      expect(Number.isFinite(t.durationSeconds)).toBe(true);
      for (const w of t.words) expect(Number.isFinite(w.startTime + w.endTime)).toBe(true);
    }
  });
});
