// Types of the shared fake-model answers, for the TypeScript tests that import them.

export interface RequestLine {
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  text: string;
  startTime: number;
  endTime: number;
}

/** A rough-cut answer as a model writes it; the reserve material comes when lines are left. */
export interface RoughCut {
  editorialSummary: string;
  sections: {
    title: string;
    description: string;
    editorialRationale: string;
    clips: Record<string, unknown>[];
    durationSeconds: number;
  }[];
  themes: { name: string; clipIds: string[] }[];
  highlightedClipIndices: number[];
  totalDurationSeconds: number;
  reserveSections?: Record<string, unknown>[];
  reserveClips?: Record<string, unknown>[];
}

/** What one scripted answer is: the answer the request asks for, a given text, or a rough cut. */
export type AnswerStep =
  | "auto"
  | { text: string }
  | { totalSeconds: number; fenced?: boolean; transform?: (answer: RoughCut) => unknown };

export function requestLines(user: string): RequestLine[];
export function roughCutObject(user: string, totalSeconds: number): RoughCut;
export function roughCutAnswer(
  user: string,
  totalSeconds: number,
  options?: { form?: "json" | "prose" | "fenced"; transform?: (answer: RoughCut) => unknown },
): string;
export function soundbiteAnswer(user: string): string;
export function themeAnswer(user: string): string;
export const fakeOutline: {
  centralStory: string;
  storyBeats: { order: number; title: string; keyMoments: string[] }[];
  idealOpening: string;
  idealClosing: string;
  essentialMoments: string[];
};
export function autoAnswer(system: string, user: string): string;
export function stepAnswer(
  request: { system: string; user: string },
  step: AnswerStep,
  unfenced?: "json" | "prose",
): string;
