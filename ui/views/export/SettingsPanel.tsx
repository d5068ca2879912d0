// The project's timeline settings (rate, size, tracks) and the view's offline option, and the
// warning about media files that are not on disk.

import { AlertTriangle, ChevronDown, ChevronRight, Settings2 } from "lucide-react";
import { useId, useState } from "react";
import { FRAME_RATES, RESOLUTION_PRESETS, settingsSummary } from "../../export";
import type { Project } from "../../model/types";
import { useAppStore } from "../../store";
import type { ExportState } from "./useExportState";

function SizeField({
  label,
  value,
  onChange,
}: {
  label: "Width" | "Height";
  value: number;
  onChange(value: number): void;
}) {
  // The text being typed: an emptied field must stay empty until a new number is typed.
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      type="number"
      className="number-field"
      aria-label={label}
      min={1}
      step={1}
      value={draft ?? String(value)}
      onChange={(event) => {
        setDraft(event.target.value);
        const next = Math.round(Number(event.target.value));
        if (event.target.value !== "" && Number.isFinite(next) && next > 0) onChange(next);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}

export function SettingsPanel({ project, state }: { project: Project; state: ExportState }) {
  const update = useAppStore((s) => s.updateProjectSettings);
  const panelId = useId();
  const { settings } = project;
  const { resolution } = settings;
  const open = state.settingsOpen;
  return (
    <section className="card export-settings">
      <button
        type="button"
        className="settings-toggle"
        aria-expanded={open}
        aria-controls={panelId}
        onClick={() => state.setSettingsOpen(!open)}
      >
        {open ? (
          <ChevronDown size={16} aria-hidden="true" />
        ) : (
          <ChevronRight size={16} aria-hidden="true" />
        )}
        <Settings2 size={16} aria-hidden="true" />
        <span className="settings-title">Timeline Settings</span>
        <span className="settings-summary mono">{settingsSummary(settings, state.offline)}</span>
      </button>
      {open && (
        <div id={panelId} className="settings-body">
          <div className="setting">
            <span className="setting-label" id={`${panelId}-rate`}>
              Frame Rate
            </span>
            <div className="button-row" role="group" aria-labelledby={`${panelId}-rate`}>
              {FRAME_RATES.map((rate) => (
                <button
                  key={rate}
                  type="button"
                  className="choice mono"
                  aria-pressed={settings.frameRate === rate}
                  onClick={() => update({ frameRate: rate })}
                >
                  {rate}
                </button>
              ))}
            </div>
          </div>
          <div className="setting">
            <span className="setting-label">Resolution</span>
            <div className="button-row">
              <SizeField
                label="Width"
                value={resolution.width}
                onChange={(width) => update({ resolution: { ...resolution, width } })}
              />
              <span className="text-muted" aria-hidden="true">
                ×
              </span>
              <SizeField
                label="Height"
                value={resolution.height}
                onChange={(height) => update({ resolution: { ...resolution, height } })}
              />
              {RESOLUTION_PRESETS.map((preset) => (
                <button
                  key={preset.label}
                  type="button"
                  className="choice"
                  aria-pressed={
                    resolution.width === preset.width && resolution.height === preset.height
                  }
                  onClick={() =>
                    update({ resolution: { width: preset.width, height: preset.height } })
                  }
                >
                  {preset.label}
                </button>
              ))}
            </div>
          </div>
          <label className="check">
            <input
              type="checkbox"
              checked={state.offline}
              onChange={(event) => state.setOffline(event.target.checked)}
            />
            <span>
              <span className="check-label">Offline Clips</span>
              <span className="check-hint">
                Export with filename-only paths. Premiere creates offline clips — relink manually.
              </span>
            </span>
          </label>
          <label className="check">
            <input
              type="checkbox"
              checked={settings.multiTrackExport}
              onChange={(event) => update({ multiTrackExport: event.target.checked })}
            />
            <span>
              <span className="check-label">Multi-track Export</span>
              <span className="check-hint">Separate tracks per speaker (V1/A1, V2/A2, etc.)</span>
            </span>
          </label>
          <label className="check">
            <input
              type="checkbox"
              checked={settings.sourceTimecodeInDocuments !== false}
              onChange={(event) => update({ sourceTimecodeInDocuments: event.target.checked })}
            />
            <span>
              <span className="check-label">Source timecode in documents</span>
              <span className="check-hint">
                Paper edits and logs give each clip in its camera&apos;s or recorder&apos;s own
                timecode, where the media has one.
              </span>
            </span>
          </label>
        </div>
      )}
    </section>
  );
}

export function MissingMedia({ missing }: { missing: readonly string[] }) {
  if (missing.length === 0) return null;
  return (
    <section className="card warning-box" role="alert" aria-labelledby="missing-media-title">
      <h2 id="missing-media-title" className="card-title">
        <AlertTriangle size={16} aria-hidden="true" /> Missing Media Files
      </h2>
      <ul className="path-list">
        {missing.map((path) => (
          <li key={path} title={path}>
            {path}
          </li>
        ))}
      </ul>
      <p className="hint">
        Enable &quot;Offline Clips&quot; in settings to export without media files.
      </p>
    </section>
  );
}
