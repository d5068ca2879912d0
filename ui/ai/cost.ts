// What a rough-cut request is likely to cost, shown before the editor sends it.

import type { ModelChoice, Transcript } from "../model/types";
import { isLocalChoice } from "./models";

export interface ModelPrice {
  /** US dollars per million input tokens. */
  input: number;
  /** US dollars per million output tokens. */
  output: number;
}

export const modelPrices: Readonly<Record<string, ModelPrice>> = {
  sonnet: { input: 3, output: 15 },
  "gemini-pro": { input: 1.25, output: 5 },
  gpt: { input: 2.5, output: 10 },
};

export interface CostEstimate {
  inputTokens: number;
  outputTokens: number;
  /** Dollars; undefined for a model without a known price. */
  cost: number | undefined;
}

/** Characters of the prompt around the transcripts: instructions, context and structure. */
const PROMPT_OVERHEAD_CHARACTERS = 2000;
const CHARACTERS_PER_TOKEN = 4;

/**
 * A deliberately high estimate: the whole output limit is counted as if the model used it all,
 * so the figure shown is what the editor may pay at most for the answer.
 */
export function estimateGenerationCost(
  transcripts: readonly Pick<Transcript, "rawText">[],
  modelChoice: ModelChoice,
  outputLimit: number,
): CostEstimate {
  const characters = transcripts.reduce((sum, t) => sum + t.rawText.length, 0);
  const inputTokens = Math.ceil((characters + PROMPT_OVERHEAD_CHARACTERS) / CHARACTERS_PER_TOKEN);
  const outputTokens = outputLimit;
  // The model on this machine is paid for by nobody.
  const price = isLocalChoice(modelChoice)
    ? { input: 0, output: 0 }
    : Object.hasOwn(modelPrices, modelChoice)
      ? modelPrices[modelChoice]
      : undefined;
  const cost =
    price === undefined
      ? undefined
      : (inputTokens / 1_000_000) * price.input + (outputTokens / 1_000_000) * price.output;
  return { inputTokens, outputTokens, cost };
}

/** The cost line's figure: none for a model without a price, "no cost" on this machine. */
export function costText(estimate: CostEstimate, modelChoice: ModelChoice): string | undefined {
  if (estimate.cost === undefined) return undefined;
  return isLocalChoice(modelChoice) ? "no cost" : formatCost(estimate.cost);
}

export function formatCost(dollars: number): string {
  if (dollars < 0.01) return "< $0.01";
  return `~$${dollars.toFixed(2)}`;
}
