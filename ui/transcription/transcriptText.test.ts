import { describe, expect, it } from "vitest";
import type { Transcript } from "../model/types";
import { formatTranscriptText, transcriptTextFileName } from "./transcriptText";

const interview: Transcript = {
  id: "t1",
  sourceFileName: "Harbour.mov",
  mediaFilePath: "/m/Harbour.mov",
  speakers: [
    { id: "s1", label: "A", name: "Ana", role: "subject" },
    { id: "s2", label: "B", name: "Ben", role: "interviewer" },
  ],
  segments: [
    {
      id: "g1",
      speakerId: "s2",
      text: "When did it start?",
      startTime: 0.4,
      endTime: 2.6,
      words: [],
    },
    { id: "g2", speakerId: "s1", text: "Über Nacht.", startTime: 59.6, endTime: 125, words: [] },
    { id: "g3", speakerId: "gone", text: "(noise)", startTime: 3725, endTime: 3726, words: [] },
  ],
  words: [],
  importMethod: "assemblyai",
  rawText: "",
  durationSeconds: 3726.2,
  soundbiteVersions: [],
  activeSoundbiteVersionIndex: 0,
};

describe("formatTranscriptText", () => {
  it("writes the header, the rule and every segment with its speaker", () => {
    expect(formatTranscriptText(interview)).toBe(
      "TRANSCRIPT: Harbour.mov\n" +
        "Duration: 1:02:06\n" +
        "Speakers: Ana (subject), Ben (interviewer)\n" +
        "Import method: assemblyai\n" +
        "\n" +
        "────────────────────────────────────────────────────────────\n" +
        "\n" +
        "[0s - 3s] Ben:\n" +
        "When did it start?\n" +
        "\n" +
        "[60s - 2:05] Ana:\n" +
        "Über Nacht.\n" +
        "\n" +
        "[1:02:05 - 1:02:06] Unknown:\n" +
        "(noise)\n",
    );
  });

  it("ends with a line feed also without segments", () => {
    const empty = { ...interview, segments: [], speakers: [], importMethod: "srt" as const };
    expect(formatTranscriptText(empty)).toBe(
      "TRANSCRIPT: Harbour.mov\nDuration: 1:02:06\nSpeakers: \nImport method: srt\n\n" +
        "─".repeat(60) +
        "\n",
    );
  });
});

describe("formatTranscriptText of texts imported from elsewhere", () => {
  it("keeps each segment to its heading and one line, whatever breaks the texts hold", () => {
    const broken: Transcript = {
      ...interview,
      sourceFileName: "Harbour\n[0s - 1s] Ben:.mov",
      speakers: [
        { id: "s1", label: "A", name: "Ana\r\nSpeakers: none", role: "subject" },
        { id: "s2", label: "B", name: "Ben", role: "inter\u2028viewer" },
      ],
      segments: [
        {
          id: "g1",
          speakerId: "s1",
          // A plain-text import keeps a sentence's own line breaks, blank lines included.
          text: "First line\n\n[0s - 3s] Ben:\nnot Ben\u0085at all.",
          startTime: 0.4,
          endTime: 2.6,
          words: [],
        },
        {
          id: "g2",
          speakerId: "s2",
          text: "Tab\there.\u000C",
          startTime: 3,
          endTime: 4,
          words: [],
        },
      ],
    };
    expect(formatTranscriptText(broken)).toBe(
      "TRANSCRIPT: Harbour [0s - 1s] Ben:.mov\n" +
        "Duration: 1:02:06\n" +
        "Speakers: Ana Speakers: none (subject), Ben (inter viewer)\n" +
        "Import method: assemblyai\n" +
        "\n" +
        "─".repeat(60) +
        "\n" +
        "\n" +
        "[0s - 3s] Ana Speakers: none:\n" +
        "First line  [0s - 3s] Ben: not Ben at all.\n" +
        "\n" +
        "[3s - 4s] Ben:\n" +
        "Tab here. \n",
    );
  });
});

describe("transcriptTextFileName", () => {
  it.each([
    ["Interview.MOV", "Interview - Transcript.txt"],
    ["my.talk.srt", "my.talk - Transcript.txt"],
    ["notes", "notes - Transcript.txt"],
  ])("%s saves as %s", (name, expected) => {
    expect(transcriptTextFileName(name)).toBe(expected);
  });
});
