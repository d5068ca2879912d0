// A deterministic stand-in for the language model: it reads the transcript lines of the request
// it gets ("[12.0s - 15.4s] Name: text" under "=== TRANSCRIPT: file ===" and "Transcript ID: id")
// and answers with clips made of those real lines, as many as a scripted total needs.

import type { CallModel } from "../ai/models";

export interface ModelRequest {
  modelChoice: string;
  system: string;
  user: string;
  maxTokens: number;
}

export interface RequestLine {
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  text: string;
  startTime: number;
  endTime: number;
}

/**
 * What one answer is: clips adding up to a total, a raw answer text, a failure, or "auto": the
 * answer the request asks for (outline, soundbites or themes), told apart by its texts.
 */
export type ModelStep = { totalSeconds: number } | { text: string } | { error: string } | "auto";

const LINE = /^\[(\d+(?:\.\d+)?)s - (\d+(?:\.\d+)?)s\] ([^:]+): (.*)$/;

export function requestLines(user: string): RequestLine[] {
  const lines: RequestLine[] = [];
  let sourceFileName = "";
  let transcriptId = "";
  for (const line of user.split("\n")) {
    const file = /^=== TRANSCRIPT: (.*) ===$/.exec(line);
    if (file) sourceFileName = file[1] as string;
    const id = /^Transcript ID: (.*)$/.exec(line);
    if (id) transcriptId = id[1] as string;
    const timed = LINE.exec(line);
    if (timed) {
      lines.push({
        transcriptId,
        sourceFileName,
        speakerName: timed[3] as string,
        text: timed[4] as string,
        startTime: Number(timed[1]),
        endTime: Number(timed[2]),
      });
    }
  }
  return lines;
}

/** A rough-cut answer of whole request lines, taken in order until `totalSeconds` is reached. */
export function roughCutAnswer(user: string, totalSeconds: number): string {
  const clips = [];
  let total = 0;
  for (const line of requestLines(user)) {
    if (total >= totalSeconds) break;
    clips.push({ ...line, quoteText: line.text, rationale: "It lands." });
    total += line.endTime - line.startTime;
  }
  const half = Math.ceil(clips.length / 2);
  const answer = {
    editorialSummary: `A cut of ${clips.length} lines.`,
    sections: [
      { title: "Opening", description: "", editorialRationale: "", clips: clips.slice(0, half) },
      { title: "Ending", description: "", editorialRationale: "", clips: clips.slice(half) },
    ].filter((section) => section.clips.length > 0),
    themes: [{ name: "Home", clipIds: [] }],
    highlightedClipIndices: [0],
    totalDurationSeconds: total,
  };
  return `Here is the cut.\n\n${JSON.stringify(answer, null, 2)}\n\nI hope it helps.`;
}

/** The speaker name and id of a soundbite request line: "Ana (spk-ana)". */
const NAME_AND_ID = /^(.*) \(([^()]*)\)$/;

/**
 * A soundbite answer of real request lines: runs of up to two consecutive lines of one speaker,
 * every other run selected with a rationale (and the others given one that must be dropped).
 */
export function soundbiteAnswer(user: string): string {
  const runs: { speaker: string; lines: RequestLine[] }[] = [];
  for (const line of requestLines(user)) {
    const last = runs[runs.length - 1];
    if (last && last.speaker === line.speakerName && last.lines.length < 2) {
      last.lines.push(line);
    } else {
      runs.push({ speaker: line.speakerName, lines: [line] });
    }
  }
  const soundbites = runs.map((run, index) => {
    const [, speakerName, speakerId] = NAME_AND_ID.exec(run.speaker) ?? ["", run.speaker, ""];
    const first = run.lines[0] as RequestLine;
    const last = run.lines[run.lines.length - 1] as RequestLine;
    return {
      text: run.lines.map((line) => line.text).join(" "),
      speakerName,
      speakerId,
      startTime: first.startTime,
      endTime: last.endTime,
      selected: index % 2 === 0,
      rationale: `Pick ${index + 1}`,
    };
  });
  return JSON.stringify({ soundbites }, null, 2);
}

const THEME_LINE = /^\[[^\]]*\] \((.*) (\d+(?:\.\d+)?)-(\d+(?:\.\d+)?)s\): /;

/** Two themes over the segment lines of a theme request, taken alternately. */
export function themeAnswer(user: string): string {
  const themes = [
    { name: "Home", segments: [] as object[] },
    { name: "Loss", segments: [] as object[] },
  ];
  let index = 0;
  for (const line of user.split("\n")) {
    const match = THEME_LINE.exec(line);
    if (!match) continue;
    themes[index++ % 2]?.segments.push({
      sourceFileName: match[1],
      startTime: Number(match[2]),
      endTime: Number(match[3]),
    });
  }
  return JSON.stringify({ themes });
}

export const fakeOutline = {
  centralStory: "A family rebuilds after a flood.",
  storyBeats: [{ order: 1, title: "The night", keyMoments: ["The water rising"] }],
  idealOpening: "The water rising",
  idealClosing: "Leaving the farm",
  essentialMoments: ["The warning"],
};

function autoAnswer(system: string, user: string): string {
  if (system.includes("develop a story outline")) return JSON.stringify(fakeOutline);
  if (system.includes("identify discrete, self-contained soundbites")) return soundbiteAnswer(user);
  if (user.includes("identify thematic categories")) return themeAnswer(user);
  throw new Error("The fake model does not know this request");
}

export class FakeModel {
  readonly requests: ModelRequest[] = [];

  constructor(private readonly steps: ModelStep[]) {}

  readonly callModel: CallModel = async (modelChoice, system, user, maxTokens) => {
    this.requests.push({ modelChoice, system, user, maxTokens });
    const step = this.steps[this.requests.length - 1];
    if (!step) throw new Error(`The fake model has no answer for request ${this.requests.length}`);
    if (step === "auto") return autoAnswer(system, user);
    if ("error" in step) throw new Error(step.error);
    if ("text" in step) return step.text;
    return roughCutAnswer(user, step.totalSeconds);
  };
}

/** Store dependencies for tests and benchmarks that send no AI request and write no backup. */
export const noAiDeps = {
  callModel: (async () => {
    throw new Error("No language model in this test");
  }) as CallModel,
  createBackup: async () => undefined,
};
