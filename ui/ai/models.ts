// The language models the interface offers, how one is picked from the stored keys, and the
// one call every AI request goes through.

import type { ApiKeyStatus, ModelChoice } from "../model/types";

export type AiProvider = "anthropic" | "google" | "openai";

export interface AiModel {
  key: ModelChoice;
  provider: AiProvider;
  modelId: string;
  label: string;
  desc: string;
}

/** In the order of every model list of the interface. */
export const aiModels: readonly AiModel[] = [
  {
    key: "sonnet",
    provider: "anthropic",
    modelId: "claude-sonnet-4-6",
    label: "Claude Sonnet 4.6",
    desc: "Balanced",
  },
  {
    key: "gemini-pro",
    provider: "google",
    modelId: "gemini-3.1-pro-preview",
    label: "Gemini 3.1 Pro",
    desc: "Google's best",
  },
  {
    key: "gpt",
    provider: "openai",
    modelId: "gpt-5.4",
    label: "GPT-5.4",
    desc: "OpenAI, 1M context",
  },
];

/** The `maxTokens` of each kind of request. */
export const outputLimits = {
  narrative: 128000,
  soundbites: 32768,
  storyOutline: 8192,
  themes: 32768,
} as const;

export function findModel(key: ModelChoice): AiModel | undefined {
  return aiModels.find((model) => model.key === key);
}

/** The label of a stored model key; a key this version does not know is shown as it is. */
export function modelLabel(key: ModelChoice): string {
  return findModel(key)?.label ?? key;
}

/** How a model reads in a choice list. */
export function modelOptionText(model: AiModel): string {
  return `${model.label} — ${model.desc}`;
}

export function availableModelChoices(keys: ApiKeyStatus): ModelChoice[] {
  return aiModels.filter((model) => keys[model.provider]).map((model) => model.key);
}

export function defaultModelChoice(keys: ApiKeyStatus): ModelChoice {
  if (keys.anthropic) return "sonnet";
  if (keys.google) return "gemini-pro";
  if (keys.openai) return "gpt";
  return "sonnet";
}

/** The speech service's key does not count: it cannot answer a prompt. */
export function hasAnyAiKey(keys: ApiKeyStatus): boolean {
  return keys.anthropic || keys.google || keys.openai;
}

/** The arguments of the core's `ai_generate` command. */
export interface AiGenerateArgs {
  provider: AiProvider;
  modelId: string;
  system: string;
  userMessage: string;
  maxTokens: number;
}

/** Sends one request to the core; resolves with the answer text or rejects with its message. */
export type AiGenerate = (args: AiGenerateArgs) => Promise<string>;

/** One request to the model behind a stored key: the answer text, or the core's failure. */
export type CallModel = (
  modelChoice: ModelChoice,
  system: string,
  userMessage: string,
  maxTokens: number,
) => Promise<string>;

/**
 * The `callModel` of the interface over a way to reach `ai_generate`. The answer and any failure
 * come back unchanged: the failure's message is what the calling view shows.
 */
export function createCallModel(generate: AiGenerate): CallModel {
  return async (modelChoice, system, userMessage, maxTokens) => {
    const model = findModel(modelChoice);
    if (!model) throw new Error(`Unknown model: ${modelChoice}`);
    return generate({
      provider: model.provider,
      modelId: model.modelId,
      system,
      userMessage,
      maxTokens,
    });
  };
}
