// A small two-interview project for the request texts: an interviewer, an excluded speaker, a
// speaker id known only in another interview, a segment without words, a tail without a
// sentence end, and times whose halves must round up (1.45, 4.35, 5.05, 7.25, 9.95).

import type { ProjectContext, Segment, Speaker, Transcript, Word } from "../../model/types";

function words(speakerId: string, items: [string, number, number][]): Word[] {
  return items.map(([word, startTime, endTime]) => ({
    word,
    startTime,
    endTime,
    confidence: 0.9,
    speakerId,
  }));
}

function segment(id: string, speakerId: string, text: string, w: Word[], times?: [number, number]) {
  const [startTime, endTime] = times ?? [w[0]?.startTime ?? 0, w[w.length - 1]?.endTime ?? 0];
  return { id, speakerId, text, startTime, endTime, words: w } satisfies Segment;
}

function transcript(
  id: string,
  sourceFileName: string,
  durationSeconds: number,
  speakers: Speaker[],
  segments: Segment[],
): Transcript {
  return {
    id,
    sourceFileName,
    mediaFilePath: `/media/${sourceFileName}`,
    speakers,
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

const ana: Speaker = { id: "spk-ana", label: "Speaker A", name: "Ana", role: "subject" };
const tom: Speaker = { id: "spk-tom", label: "Speaker B", name: "Tom", role: "interviewer" };
const ben: Speaker = { id: "spk-ben", label: "Speaker A", name: "Ben", role: "subject" };
// The same id as the interviewer of the first interview, not marked here.
const tomAgain: Speaker = { id: "spk-tom", label: "Speaker B", name: "Tom", role: "subject" };
const eve: Speaker = {
  id: "spk-eve",
  label: "Speaker C",
  name: "Eve",
  role: "subject",
  excluded: true,
};
// Another interviewer who shares a name with the first.
const tomTwo: Speaker = { id: "spk-tom2", label: "Speaker D", name: "Tom", role: "interviewer" };

export const river = transcript(
  "t-river",
  "river.mov",
  125,
  [ana, tom],
  [
    segment(
      "r1",
      "spk-tom",
      "What happened that night?",
      words("spk-tom", [
        ["What", 0.2, 0.4],
        ["happened", 0.4, 0.8],
        ["that", 0.8, 1.0],
        ["night?", 1.0, 1.3],
      ]),
    ),
    segment(
      "r2",
      "spk-ana",
      "The water rose. Dr. Weiss said “run!” and then",
      words("spk-ana", [
        ["The", 1.45, 1.7],
        ["water", 1.7, 2.0],
        ["rose.", 2.0, 2.6],
        ["Dr.", 2.8, 3.0],
        ["Weiss", 3.0, 3.4],
        ["said", 3.4, 3.7],
        ["“run!”", 3.7, 4.35],
        ["and", 5.05, 5.3],
        ["then", 5.3, 5.65],
      ]),
    ),
    segment("r3", "spk-ana", "(laughs) It was U.S. Route 9.", [], [7.25, 9.95]),
    segment("r4", "spk-ghost", "Really?!", words("spk-ghost", [["Really?!", 10, 10.5]])),
  ],
);

export const farm = transcript(
  "t-farm",
  "farm.mp4",
  59.6,
  [ben, tomAgain, eve, tomTwo],
  [
    segment(
      "f1",
      "spk-ben",
      'He said, "Enough."',
      words("spk-ben", [
        ["He", 12, 12.2],
        ["said,", 12.2, 12.5],
        ['"Enough."', 12.5, 15.4],
      ]),
    ),
    segment(
      "f2",
      "spk-tom",
      "And the cows?",
      words("spk-tom", [
        ["And", 15.5, 15.6],
        ["the", 15.6, 15.7],
        ["cows?", 15.7, 15.9],
      ]),
    ),
    segment(
      "f3",
      "spk-ben",
      "Plan A. was done... then we left.",
      words("spk-ben", [
        ["Plan", 16, 16.3],
        ["A.", 16.3, 16.6],
        ["was", 16.6, 16.9],
        ["done...", 16.9, 17.5],
        ["then", 17.5, 17.8],
        ["we", 17.8, 18],
        ["left.", 18, 20.05],
      ]),
    ),
    segment(
      "f4",
      "spk-eve",
      "I was never there.",
      words("spk-eve", [
        ["I", 21, 21.1],
        ["was", 21.1, 21.3],
        ["never", 21.3, 21.6],
        ["there.", 21.6, 22],
      ]),
    ),
    segment(
      "f5",
      "spk-tom2",
      "Thank you.",
      words("spk-tom2", [
        ["Thank", 23, 23.3],
        ["you.", 23.3, 23.6],
      ]),
    ),
  ],
);

export const smallProjectTranscripts: Transcript[] = [river, farm];

export const fullContext: ProjectContext = {
  description: "A farming family rebuilds after the flood of 2021.",
  tone: "Warm, wry — $1 and $& stay as written",
  targetAudience: "Regional television viewers",
  requiredBeats: "The night of the flood; the first harvest after it.",
  speakerProminence: "Ana leads; Ben supports.",
};
