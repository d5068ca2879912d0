// The generation options: length, model (with what a request may cost), structure, narration.

import { useMemo } from "react";
import { costText, estimateGenerationCost } from "../../ai/cost";
import { outputLimits, type ModelAccess } from "../../ai/models";
import { findStoryArc, storyArcs } from "../../ai/storyArcs";
import { Card } from "../../components";
import type { NarrativeConfig, Transcript } from "../../model/types";
import { ChoiceChip } from "./ChoiceChip";
import {
  effectiveModelChoice,
  inputTokensText,
  isCustomTarget,
  isPresetSelected,
  modelOptions,
  storyArcChipName,
  targetFromMinutesText,
  targetLengthPresets,
} from "./model/createOptions";

export interface OptionsCardProps {
  config: NarrativeConfig;
  onChange(config: NarrativeConfig): void;
  customMinutes: string;
  onCustomMinutes(text: string): void;
  keys: ModelAccess;
  transcripts: readonly Transcript[];
}

function CostLine({
  transcripts,
  modelChoice,
}: {
  transcripts: readonly Transcript[];
  modelChoice: string;
}) {
  // Summing the raw text of a 30-hour project on every key stroke elsewhere in the form is waste.
  const estimate = useMemo(
    () => estimateGenerationCost(transcripts, modelChoice, outputLimits.narrative),
    [transcripts, modelChoice],
  );
  const text = costText(estimate, modelChoice);
  if (text === undefined) return null;
  return (
    <p className="cost-line text-secondary" aria-live="polite">
      Estimated cost: <span className="cost-value">{text}</span>{" "}
      <span className="text-muted">{inputTokensText(estimate.inputTokens)}</span>
    </p>
  );
}

export function OptionsCard({
  config,
  onChange,
  customMinutes,
  onCustomMinutes,
  keys,
  transcripts,
}: OptionsCardProps) {
  const target = config.targetLengthSeconds;
  const options = modelOptions(keys);
  const modelChoice = effectiveModelChoice(config.modelChoice, keys);
  const arc = config.storyArcId === undefined ? undefined : findStoryArc(config.storyArcId);

  const typeMinutes = (text: string) => {
    onCustomMinutes(text);
    const seconds = targetFromMinutesText(text);
    if (seconds !== undefined) onChange({ ...config, targetLengthSeconds: seconds });
  };
  const chooseArc = (id: string | undefined) => {
    const next: NarrativeConfig = { ...config };
    if (id === undefined) delete next.storyArcId;
    else next.storyArcId = id;
    onChange(next);
  };

  return (
    <Card title="Generation Options" aria-label="Generation Options" className="create-card">
      <div className="field" role="group" aria-labelledby="target-length-label">
        <span id="target-length-label" className="field-label">
          Target Length
        </span>
        <div className="chip-row">
          {targetLengthPresets.map((preset) => (
            <ChoiceChip
              key={preset.seconds}
              pressed={isPresetSelected(preset, target)}
              onClick={() => {
                onCustomMinutes("");
                onChange({ ...config, targetLengthSeconds: preset.seconds });
              }}
            >
              {preset.label}
            </ChoiceChip>
          ))}
          <span className="custom-minutes">
            <input
              className={isCustomTarget(target) ? "text-field highlighted" : "text-field"}
              type="number"
              min={1}
              step={1}
              inputMode="numeric"
              placeholder="Custom"
              aria-label="Custom target duration in minutes"
              value={customMinutes}
              onChange={(e) => typeMinutes(e.target.value)}
            />
            <span className="text-secondary">min</span>
          </span>
        </div>
      </div>

      <div className="field">
        <label htmlFor="model-choice" className="field-label">
          AI Model
        </label>
        <select
          id="model-choice"
          className="text-field model-select"
          value={modelChoice}
          disabled={options.length === 0}
          onChange={(e) => onChange({ ...config, modelChoice: e.target.value })}
        >
          {options.map((option) => (
            <option key={option.key} value={option.key}>
              {option.text}
            </option>
          ))}
        </select>
        <CostLine transcripts={transcripts} modelChoice={modelChoice} />
      </div>

      <div className="field" role="group" aria-labelledby="story-structure-label">
        <span id="story-structure-label" className="field-label">
          Story Structure
        </span>
        <div className="chip-row">
          <ChoiceChip pressed={arc === undefined} onClick={() => chooseArc(undefined)}>
            Auto
          </ChoiceChip>
          {storyArcs.map((row) => (
            <ChoiceChip key={row.id} pressed={arc?.id === row.id} onClick={() => chooseArc(row.id)}>
              {storyArcChipName(row)}
            </ChoiceChip>
          ))}
        </div>
        {arc && <p className="arc-description text-secondary">{arc.description}</p>}
      </div>

      <label className="narration-option">
        <input
          type="checkbox"
          className="narration-check"
          checked={config.enableNarration}
          aria-labelledby="narration-label"
          aria-describedby="narration-hint"
          onChange={(e) => onChange({ ...config, enableNarration: e.target.checked })}
        />
        <span>
          <span id="narration-label" className="narration-label">
            Suggested Narration
          </span>
          <span id="narration-hint" className="text-secondary narration-hint">
            AI will suggest narration text between sections
          </span>
        </span>
      </label>
    </Card>
  );
}
