// What the create-narrative view offers and highlights: the preset chips, the custom length
// field, the model list and the texts around a generation. Pure, so each rule is tested alone.

import {
  availableModelChoices,
  findModel,
  defaultModelChoice,
  effectiveChoice,
  modelOptionText,
  type ModelAccess,
} from "../../../ai/models";
import type { StoryArc } from "../../../ai/storyArcs";
import type { ModelChoice, NarrativeConfig, Project } from "../../../model/types";

export interface LengthPreset {
  label: string;
  seconds: number;
}

export const targetLengthPresets: readonly LengthPreset[] = [
  { label: "Auto", seconds: 0 },
  { label: "3 min", seconds: 180 },
  { label: "5 min", seconds: 300 },
  { label: "10 min", seconds: 600 },
  { label: "15 min", seconds: 900 },
  { label: "20 min", seconds: 1200 },
  { label: "30 min", seconds: 1800 },
  { label: "60 min", seconds: 3600 },
];

export const tonePresets: readonly string[] = [
  "Cinematic",
  "Intimate",
  "Journalistic",
  "Uplifting",
  "Dramatic",
  "Contemplative",
  "Raw / Verité",
];

/** A target no chip stands for: the custom-minutes field is the one highlighted. */
export function isCustomTarget(targetSeconds: number): boolean {
  return targetSeconds > 0 && !targetLengthPresets.some((p) => p.seconds === targetSeconds);
}

export function isPresetSelected(preset: LengthPreset, targetSeconds: number): boolean {
  return !isCustomTarget(targetSeconds) && preset.seconds === targetSeconds;
}

/**
 * The target typed minutes stand for, read like a whole number from the leading digits; nothing
 * (undefined) while the text does not name a length above zero, so the target stays as it was.
 */
export function targetFromMinutesText(text: string): number | undefined {
  const minutes = Number.parseInt(text, 10);
  if (!Number.isFinite(minutes) || minutes <= 0) return undefined;
  return minutes * 60;
}

/** Clicking a tone chip: its label, or nothing when it was the one chosen. */
export function toggledTone(current: string, chip: string): string {
  return current === chip ? "" : chip;
}

const shortArcNames: Readonly<Record<string, string>> = {
  "Three-Act Structure": "Three-Act",
  "Parallel Stories": "Parallel",
  "Thematic Clusters": "Thematic",
};

export function storyArcChipName(arc: Pick<StoryArc, "name">): string {
  return shortArcNames[arc.name] ?? arc.name;
}

export interface ModelOption {
  key: ModelChoice;
  text: string;
}

/** The choice list: models whose provider has a stored key in table order, then the local one. */
export function modelOptions(keys: ModelAccess): ModelOption[] {
  return availableModelChoices(keys).flatMap((key) => {
    const model = findModel(key);
    return model ? [{ key, text: modelOptionText(model) }] : [];
  });
}

/**
 * The model a generation would use. A stored choice whose key has since been removed would send
 * a request that can only fail, so the default of the keys there are takes its place.
 */
export function effectiveModelChoice(choice: ModelChoice, keys: ModelAccess): ModelChoice {
  return effectiveChoice(choice, keys);
}

/** The options the view starts from: the project's last ones, or the defaults. */
export function initialConfig(
  project: Pick<Project, "lastNarrativeConfig"> | undefined,
  keys: ModelAccess,
): NarrativeConfig {
  const last = project?.lastNarrativeConfig;
  const config: NarrativeConfig = {
    targetLengthSeconds: last?.targetLengthSeconds ?? 0,
    modelChoice: last?.modelChoice ?? defaultModelChoice(keys),
    enableNarration: last?.enableNarration ?? false,
  };
  if (last?.storyArcId !== undefined) config.storyArcId = last.storyArcId;
  return config;
}

/** The configuration a generation stores and sends; Auto structure leaves the id out. */
export function configToSend(config: NarrativeConfig, keys: ModelAccess): NarrativeConfig {
  const sent: NarrativeConfig = {
    targetLengthSeconds: config.targetLengthSeconds,
    modelChoice: effectiveModelChoice(config.modelChoice, keys),
    enableNarration: config.enableNarration,
  };
  if (config.storyArcId !== undefined) sent.storyArcId = config.storyArcId;
  return sent;
}

/** The generating panel's line while the engine has not reported progress yet. */
export function generatingText(statusMessage: string, transcriptCount: number): string {
  if (statusMessage !== "") return statusMessage;
  const noun = transcriptCount === 1 ? "transcript" : "transcripts";
  return `Analyzing ${transcriptCount} ${noun} and constructing your documentary...`;
}

/** "(~26K input tokens)": the thousands rounded to a whole number. */
export function inputTokensText(inputTokens: number): string {
  return `(~${Math.round(inputTokens / 1000)}K input tokens)`;
}
