// The AI tab's options: model, what the run does, the clip length range, the run and theme
// buttons, and which model run every transcript shows.

import { Layers, Loader2, Sparkles } from "lucide-react";
import { useId, useState } from "react";
import { Button } from "../../components";
import {
  availableModelChoices,
  effectiveChoice,
  findModel,
  hasAnyAiKey,
  modelOptionText,
} from "../../ai/models";
import type { ModelChoice } from "../../model/types";
import { RANGE_BOUNDS, typedMax, typedMin } from "../../soundbites/controls";
import { modelVersionPositions, versionOptionText } from "../../soundbites/lists";
import { selectCurrentProject, useAppStore } from "../../store";
import { useModelAccess } from "../shared/useModelAccess";
import { RangeSlider } from "./RangeSlider";

export interface RunOptions {
  modelChoice: ModelChoice;
  range: [number, number];
  autoSelect: boolean;
  withThemes: boolean;
  aiLength: boolean;
}

export interface OptionsPanelProps {
  options: RunOptions;
  onOptionsChange(options: RunOptions): void;
  /** Whether any transcript holds a model's version. */
  generated: boolean;
  /** Whether the current tab lists any soundbite. */
  hasSoundbites: boolean;
  onGenerate(): void;
  onGenerateThemes(): void;
}

/** A number typed freely and clamped when the field is left or Enter is pressed. */
function SecondsField(props: { label: string; value: number; onCommit(text: string): void }) {
  const [draft, setDraft] = useState<string | null>(null);
  const id = useId();
  const commit = () => {
    if (draft !== null) props.onCommit(draft);
    setDraft(null);
  };
  return (
    <label className="seconds-field" htmlFor={id}>
      <span>{props.label}</span>
      <input
        id={id}
        type="number"
        min={RANGE_BOUNDS.min}
        max={RANGE_BOUNDS.max}
        step={RANGE_BOUNDS.step}
        value={draft ?? String(props.value)}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => event.key === "Enter" && commit()}
      />
      <span aria-hidden="true">s</span>
    </label>
  );
}

function Check(props: {
  label: string;
  hint: string;
  checked: boolean;
  onChange(v: boolean): void;
}) {
  return (
    <label className="option-check">
      <input
        type="checkbox"
        checked={props.checked}
        onChange={(event) => props.onChange(event.target.checked)}
      />
      <span>
        <span className="option-label">{props.label}</span>
        <span className="option-hint">{props.hint}</span>
      </span>
    </label>
  );
}

function ActiveVersionChoice() {
  const transcripts = useAppStore((s) => selectCurrentProject(s)?.transcripts);
  const setActive = useAppStore((s) => s.setActiveSoundbiteVersion);
  const id = useId();
  if (!transcripts) return null;
  const positions = modelVersionPositions(transcripts);
  if (positions.length <= 1) return null;
  return (
    <div className="option-row">
      <label htmlFor={id} className="option-label">
        Active Version
      </label>
      <select
        id={id}
        value={String(transcripts[0]?.activeSoundbiteVersionIndex ?? "")}
        onChange={(event) => {
          const index = Number(event.target.value);
          for (const transcript of transcripts) setActive(transcript.id, index);
        }}
      >
        {positions.map((position) => (
          <option key={position.index} value={String(position.index)}>
            {versionOptionText(position)}
          </option>
        ))}
      </select>
    </div>
  );
}

export function OptionsPanel(props: OptionsPanelProps) {
  const { options, onOptionsChange, generated } = props;
  const keys = useModelAccess();
  const isAnalyzing = useAppStore((s) => s.isAnalyzing);
  const setView = useAppStore((s) => s.setView);
  const modelId = useId();
  const set = (changes: Partial<RunOptions>) => onOptionsChange({ ...options, ...changes });
  const [min, max] = options.range;
  const anyKey = hasAnyAiKey(keys);
  const choices = availableModelChoices(keys);

  return (
    <section className="card soundbite-options" aria-label="AI soundbite options">
      <div className="option-row">
        <label htmlFor={modelId} className="option-label">
          Model
        </label>
        <select
          id={modelId}
          value={effectiveChoice(options.modelChoice, keys)}
          onChange={(event) => set({ modelChoice: event.target.value })}
          disabled={choices.length === 0}
        >
          {choices.map((key) => {
            const model = findModel(key);
            return (
              <option key={key} value={key}>
                {model ? modelOptionText(model) : key}
              </option>
            );
          })}
        </select>
      </div>
      <div className="option-checks">
        <Check
          label="Auto-select best clips"
          hint="AI marks its favorites with silver stars"
          checked={options.autoSelect}
          onChange={(autoSelect) => set({ autoSelect })}
        />
        <Check
          label="Also generate themes"
          hint="Group clips by topic for thematic exports"
          checked={options.withThemes}
          onChange={(withThemes) => set({ withThemes })}
        />
        <Check
          label="Let AI determine clip length"
          hint="AI uses natural speech boundaries instead of fixed duration range"
          checked={options.aiLength}
          onChange={(aiLength) => set({ aiLength })}
        />
      </div>
      {!options.aiLength && (
        <fieldset className="duration-range">
          <legend className="option-label">Duration Range</legend>
          <RangeSlider
            {...RANGE_BOUNDS}
            value={options.range}
            onChange={(range) => set({ range })}
            thumbLabels={["Minimum clip length", "Maximum clip length"]}
          />
          <div className="seconds-fields">
            <SecondsField
              label="Min"
              value={min}
              onCommit={(text) => set({ range: [typedMin(text, min, max), max] })}
            />
            <SecondsField
              label="Max"
              value={max}
              onCommit={(text) => set({ range: [min, typedMax(text, max, min)] })}
            />
          </div>
        </fieldset>
      )}
      <div className="button-row options-buttons">
        <Button
          variant="primary"
          disabled={isAnalyzing || !anyKey}
          aria-busy={isAnalyzing || undefined}
          icon={
            isAnalyzing ? (
              <Loader2 size={16} className="spinner" aria-hidden="true" />
            ) : (
              <Sparkles size={16} aria-hidden="true" />
            )
          }
          onClick={props.onGenerate}
        >
          {isAnalyzing ? "Analyzing..." : `${generated ? "Regenerate" : "Generate"} AI Soundbites`}
        </Button>
        {props.hasSoundbites && !isAnalyzing && (
          <Button
            icon={<Layers size={16} aria-hidden="true" />}
            disabled={!anyKey}
            onClick={props.onGenerateThemes}
          >
            Generate Themes
          </Button>
        )}
      </div>
      {!anyKey && (
        <p className="key-warning">
          <span className="text-warning">At least one AI API key required.</span>{" "}
          <button type="button" className="link-button" onClick={() => setView("settings")}>
            Go to Settings
          </button>
        </p>
      )}
      {generated && <ActiveVersionChoice />}
    </section>
  );
}
