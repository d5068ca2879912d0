// Small projects for tests: every kind of record, plus keys this version does not know.

import type {
  Narrative,
  Project,
  Soundbite,
  SoundbiteVersion,
  Transcript,
  Word,
} from "../model/types";

let counter = 0;
const id = (prefix: string) => `${prefix}-${++counter}`;

/** Words of a sentence spoken from `start`, one every half second (each 0.4 s long). */
export function spoken(text: string, start: number): Word[] {
  return text.split(" ").map((word, i) => ({
    word,
    startTime: start + i * 0.5,
    endTime: start + i * 0.5 + 0.4,
    confidence: 0.9,
    speakerId: "spk-1",
  }));
}

export function soundbite(transcriptId: string, overrides: Partial<Soundbite> = {}): Soundbite {
  return {
    id: id("sb"),
    transcriptId,
    sourceFileName: "a.mp4",
    speakerName: "Ana",
    speakerId: "spk-1",
    text: "Das Wasser kam über Nacht — ça alors.",
    startTime: 1,
    endTime: 4.5,
    durationSeconds: 3.5,
    aiSelected: false,
    userSelected: false,
    ...overrides,
  };
}

export function soundbiteVersion(
  transcriptId: string,
  overrides: Partial<SoundbiteVersion> = {},
): SoundbiteVersion {
  return {
    id: id("sv"),
    label: "Original Segments",
    soundbites: [soundbite(transcriptId), soundbite(transcriptId, { aiSelected: true })],
    createdAt: "2026-01-02T03:04:05.678Z",
    isSegmentBased: true,
    durationRange: null,
    ...overrides,
  };
}

export function transcript(overrides: Partial<Transcript> = {}): Transcript {
  const tid = overrides.id ?? id("tr");
  const word = { word: "Hallo", startTime: 1, endTime: 1.4, confidence: 0.98, speakerId: "spk-1" };
  return {
    id: tid,
    sourceFileName: "a.mp4",
    mediaFilePath: "/home/u/media/a.mp4",
    speakers: [{ id: "spk-1", label: "A", name: "Ana", role: "subject" }],
    segments: [
      {
        id: id("seg"),
        speakerId: "spk-1",
        text: "Hallo",
        startTime: 1,
        endTime: 1.4,
        words: [word],
      },
    ],
    words: [word],
    importMethod: "assemblyai",
    rawText: "Hallo",
    durationSeconds: 120,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
    ...overrides,
  };
}

export function narrative(overrides: Partial<Narrative> = {}): Narrative {
  const clip = (start: number, end: number) => ({
    id: id("clip"),
    transcriptId: "tr-x",
    sourceFileName: "a.mp4",
    speakerName: "Ana",
    quoteText: "quote",
    startTime: start,
    endTime: end,
    rationale: "why",
    durationSeconds: end - start,
    highlighted: false,
  });
  return {
    id: id("nar"),
    createdAt: "2026-01-02T03:04:05.678Z",
    sections: [
      {
        id: "sec-1",
        title: "Opening",
        description: "d",
        editorialRationale: "r",
        clips: [clip(0, 5), clip(10, 12), clip(20, 30)],
        durationSeconds: 17,
      },
      {
        id: "sec-2",
        title: "End",
        description: "d",
        editorialRationale: "r",
        clips: [clip(40, 44)],
        narration: { text: "Meanwhile…", estimatedDurationSeconds: 4 },
        durationSeconds: 4,
      },
    ],
    totalDurationSeconds: 21,
    editorialSummary: "summary",
    themes: [{ name: "Flood", clipIds: ["c1"], weight: 3 }],
    modelChoice: "sonnet",
    ...overrides,
  };
}

export function project(overrides: Partial<Project> = {}): Project {
  return {
    id: id("prj"),
    name: "Flussgeschichte",
    filePath: "/home/u/Films/My.Film.tessaro",
    exportFolder: "/home/u/Films",
    projectMode: "both",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    context: {
      description: "A river",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
    transcripts: [],
    narratives: [],
    currentNarrativeIndex: -1,
    ...overrides,
  };
}
