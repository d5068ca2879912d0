// The language models the interface offers, how one is picked from the stored keys, and the
// one call every AI request goes through.

import { LOCAL_ONLY_REFUSAL } from "../model/localOnly";
import type { ApiKeyStatus, ModelChoice } from "../model/types";

export type AiProvider = "anthropic" | "google" | "openai" | "local";

/**
 * What the model lists are made from: the stored keys, the name of the model on this machine
 * ("" or absent while none is set up), and whether the project must stay on this machine.
 */
export interface ModelAccess extends ApiKeyStatus {
  localModel?: string;
  localOnly?: boolean;
}

/** The choice of the model on this machine carries its name, so labels need no lookup. */
const LOCAL_PREFIX = "local:";

export function localModelChoice(name: string): ModelChoice {
  return `${LOCAL_PREFIX}${name}`;
}

export function isLocalChoice(key: ModelChoice): boolean {
  return key.startsWith(LOCAL_PREFIX);
}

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
  if (isLocalChoice(key)) {
    const name = key.slice(LOCAL_PREFIX.length);
    return {
      key,
      provider: "local",
      modelId: name,
      label: `${name === "" ? "Local model" : name} (on this machine)`,
      desc: "",
    };
  }
  return aiModels.find((model) => model.key === key);
}

/** The label of a stored model key; a key this version does not know is shown as it is. */
export function modelLabel(key: ModelChoice): string {
  return findModel(key)?.label ?? key;
}

/** How a model reads in a choice list. */
export function modelOptionText(model: AiModel): string {
  return model.desc === "" ? model.label : `${model.label} — ${model.desc}`;
}

function localModelName(access: ModelAccess): string {
  return access.localModel?.trim() ?? "";
}

/** The cloud models with a stored key (none for a project kept here), then the local one. */
export function availableModelChoices(access: ModelAccess): ModelChoice[] {
  const cloud = access.localOnly
    ? []
    : aiModels
        .filter((model) => model.provider !== "local" && access[model.provider])
        .map((model) => model.key);
  const local = localModelName(access);
  return local === "" ? cloud : [...cloud, localModelChoice(local)];
}

export function defaultModelChoice(access: ModelAccess): ModelChoice {
  const local = localModelChoice(localModelName(access));
  if (access.localOnly) return local;
  if (access.anthropic) return "sonnet";
  if (access.google) return "gemini-pro";
  if (access.openai) return "gpt";
  if (localModelName(access) !== "") return local;
  return "sonnet";
}

/**
 * The model a request would use: a choice no longer offered (its key removed, or a cloud model
 * in a project kept on this machine) gives way to the default of what is offered.
 */
export function effectiveChoice(choice: ModelChoice, access: ModelAccess): ModelChoice {
  const offered = availableModelChoices(access);
  if (offered.length === 0 || offered.includes(choice)) return choice;
  return defaultModelChoice(access);
}

/** Whether any model can answer. The speech service's key does not count: it cannot. */
export function hasAnyAiKey(access: ModelAccess): boolean {
  const local = localModelName(access) !== "";
  if (access.localOnly) return local;
  return access.anthropic || access.google || access.openai || local;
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
 * come back unchanged: the failure's message is what the calling view shows. While
 * `keptOnThisMachine()` says the current project must stay here, a cloud model is refused
 * before anything is sent, whatever view asked.
 */
export function createCallModel(
  generate: AiGenerate,
  keptOnThisMachine: () => boolean = () => false,
): CallModel {
  return async (modelChoice, system, userMessage, maxTokens) => {
    const model = findModel(modelChoice);
    if (!model) throw new Error(`Unknown model: ${modelChoice}`);
    if (model.provider !== "local" && keptOnThisMachine()) throw new Error(LOCAL_ONLY_REFUSAL);
    return generate({
      provider: model.provider,
      modelId: model.modelId,
      system,
      userMessage,
      maxTokens,
    });
  };
}
