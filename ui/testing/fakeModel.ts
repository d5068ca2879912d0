// A deterministic stand-in for the language model behind `callModel`: it answers each request
// from the transcript lines in it, with the answers shared with the end-to-end fake providers.

import type { CallModel } from "../ai/models";
import { roughCutAnswer as roughCutText, stepAnswer } from "./modelAnswers.mjs";

export { fakeOutline, requestLines, soundbiteAnswer, themeAnswer } from "./modelAnswers.mjs";
export type { RequestLine } from "./modelAnswers.mjs";

export interface ModelRequest {
  modelChoice: string;
  system: string;
  user: string;
  maxTokens: number;
}

/**
 * What one answer is: clips adding up to a total, a raw answer text, a failure, or "auto": the
 * answer the request asks for (outline, soundbites or themes), told apart by its texts.
 */
export type ModelStep = { totalSeconds: number } | { text: string } | { error: string } | "auto";

/** A rough-cut answer of whole request lines up to `totalSeconds`, between sentences of prose. */
export function roughCutAnswer(user: string, totalSeconds: number): string {
  return roughCutText(user, totalSeconds, { form: "prose" });
}

export class FakeModel {
  readonly requests: ModelRequest[] = [];

  constructor(private readonly steps: ModelStep[]) {}

  readonly callModel: CallModel = async (modelChoice, system, user, maxTokens) => {
    this.requests.push({ modelChoice, system, user, maxTokens });
    const step = this.steps[this.requests.length - 1];
    if (!step) throw new Error(`The fake model has no answer for request ${this.requests.length}`);
    if (step !== "auto" && "error" in step) throw new Error(step.error);
    return stepAnswer({ system, user }, step, "prose");
  };
}

/** Store dependencies for tests and benchmarks that send no AI request and write no backup. */
export const noAiDeps = {
  callModel: (async () => {
    throw new Error("No language model in this test");
  }) as CallModel,
  createBackup: async () => undefined,
};
