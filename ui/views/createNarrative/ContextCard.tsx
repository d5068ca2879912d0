// The editor's brief: what the documentary is about and how it should feel.

import { Card } from "../../components";
import type { ProjectContext } from "../../model/types";
import { ChoiceChip } from "./ChoiceChip";
import { tonePresets, toggledTone } from "./model/createOptions";

export function ContextCard({
  context,
  onChange,
}: {
  context: ProjectContext;
  onChange(context: ProjectContext): void;
}) {
  const set = (key: keyof ProjectContext, value: string) => onChange({ ...context, [key]: value });
  return (
    <Card title="Documentary Context" aria-label="Documentary Context" className="create-card">
      <p className="text-secondary card-subtitle">Help the AI understand your project</p>
      <div className="field">
        <label htmlFor="context-description" className="field-label">
          Description
        </label>
        <textarea
          id="context-description"
          className="text-field"
          rows={2}
          placeholder="What is this documentary about?"
          value={context.description}
          onChange={(e) => set("description", e.target.value)}
        />
      </div>
      <div className="field" role="group" aria-labelledby="context-tone-label">
        <span id="context-tone-label" className="field-label">
          Tone
        </span>
        <div className="chip-row">
          {tonePresets.map((tone) => (
            <ChoiceChip
              key={tone}
              pressed={context.tone === tone}
              onClick={() => set("tone", toggledTone(context.tone, tone))}
            >
              {tone}
            </ChoiceChip>
          ))}
        </div>
        <input
          className="text-field custom-tone"
          type="text"
          aria-label="Custom tone"
          placeholder="Or type a custom tone..."
          value={context.tone}
          onChange={(e) => set("tone", e.target.value)}
        />
      </div>
      <div className="field">
        <label htmlFor="context-audience" className="field-label">
          Target Audience
        </label>
        <input
          id="context-audience"
          className="text-field"
          type="text"
          placeholder="e.g., General audience, film festival, internal stakeholders"
          value={context.targetAudience}
          onChange={(e) => set("targetAudience", e.target.value)}
        />
      </div>
      <div className="field">
        <label htmlFor="context-beats" className="field-label">
          Required Story Beats
        </label>
        <textarea
          id="context-beats"
          className="text-field"
          rows={2}
          placeholder="Key moments or topics that must be included..."
          value={context.requiredBeats}
          onChange={(e) => set("requiredBeats", e.target.value)}
        />
      </div>
      <div className="field">
        <label htmlFor="context-prominence" className="field-label">
          Speaker Prominence
        </label>
        <input
          id="context-prominence"
          className="text-field"
          type="text"
          placeholder={'e.g., "Focus on Maria", "Equal time for all speakers"'}
          value={context.speakerProminence}
          onChange={(e) => set("speakerProminence", e.target.value)}
        />
      </div>
    </Card>
  );
}
