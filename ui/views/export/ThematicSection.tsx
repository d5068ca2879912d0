// The thematic exports, or the way to make a theme grouping when there is none.

import { Loader2, Sparkles } from "lucide-react";
import { Button } from "../../components";
import { hasAnyAiKey } from "../../ai/models";
import { useModelAccess } from "../shared/useModelAccess";
import { generateThemesHere } from "../../export/effects/app";
import type { Project } from "../../model/types";
import { useAppStore } from "../../store";
import { ExportButton, ExportCard, ExportSection } from "./ExportCard";
import type { RunExport } from "./ExportView";
import type { ExportState } from "./useExportState";
import { ErrorNextStep } from "../shared/ErrorNextStep";

function GenerateThemes({ state }: { state: ExportState }) {
  const hasKey = hasAnyAiKey(useModelAccess());
  const setView = useAppStore((s) => s.setView);
  const busy = state.generatingThemes;
  const generate = () => {
    if (!hasKey) return;
    state.setGeneratingThemes(true);
    state.setThemeError(null);
    void generateThemesHere().then((outcome) => {
      if (outcome.status === "failed") {
        state.setThemeError(`Theme generation failed: ${outcome.message}`);
      }
      state.setGeneratingThemes(false);
    });
  };
  return (
    <div className="export-card no-themes">
      <div className="export-card-text">
        <h3>No Themes Generated</h3>
        <p className="text-secondary">
          Generate AI themes to group clips by topic and enable thematic exports.
        </p>
        {state.themeError !== null && (
          <>
            <p className="text-error" role="alert">
              {state.themeError}
            </p>
            <ErrorNextStep message={state.themeError} />
          </>
        )}
        {!hasKey && (
          <p className="key-warning">
            <span className="text-warning">AI API key required.</span>{" "}
            <button type="button" className="link-button" onClick={() => setView("settings")}>
              Go to Settings
            </button>
          </p>
        )}
      </div>
      <div className="export-card-actions">
        <Button
          variant="primary"
          size="sm"
          disabled={busy || !hasKey}
          aria-busy={busy || undefined}
          icon={
            busy ? (
              <Loader2 size={14} className="spinner" aria-hidden="true" />
            ) : (
              <Sparkles size={14} aria-hidden="true" />
            )
          }
          onClick={generate}
        >
          {busy ? "Generating Themes..." : "Generate Themes"}
        </Button>
      </div>
    </div>
  );
}

export function ThematicSection({
  project,
  state,
  run,
}: {
  project: Project;
  state: ExportState;
  run: RunExport;
}) {
  const themes = state.choices.themes;
  const versions = project.themeVersions ?? [];
  const n = themes.length;
  return (
    <ExportSection
      id="thematic-exports"
      title="Thematic Exports"
      note={n > 0 ? `(${n} themes)` : undefined}
    >
      {versions.length > 1 && (
        <label className="picker">
          <span>Version:</span>
          <select
            value={state.themeVersionChoice}
            onChange={(event) => state.setThemeVersionChoice(Number(event.target.value))}
          >
            {versions.map((version, index) => (
              <option key={version.id || index} value={index}>
                {version.label}
              </option>
            ))}
          </select>
        </label>
      )}
      {n > 0 ? (
        <>
          <ExportCard
            title="Thematic Sequence (XML)"
            description="Clips grouped by theme with 5s gaps between groups. V2 = starred clips raised."
            detail={
              <>
                <span>{n} themes</span>
                <label className="check inline">
                  <input
                    type="checkbox"
                    checked={state.choices.includeAiPicksThematic}
                    onChange={(event) => state.setIncludeAiPicksThematic(event.target.checked)}
                  />
                  <span className="check-label">Include AI picks as selects</span>
                </label>
                <label className="check inline">
                  <input
                    type="checkbox"
                    checked={state.choices.includeSlates}
                    onChange={(event) => state.setIncludeSlates(event.target.checked)}
                  />
                  <span className="check-label">Include title slates</span>
                </label>
              </>
            }
          >
            <ExportButton
              label="Export Thematic XML"
              busyLabel={state.drawingSlates ? "Generating Slates..." : undefined}
              onClick={() => run({ kind: "thematicXml" })}
            />
          </ExportCard>
          <ExportCard
            title="Thematic Paper Edit (Text)"
            description="Simple log of all clips organized by theme."
          >
            <ExportButton
              label="Export Thematic Paper Edit"
              onClick={() => run({ kind: "thematicPaperEdit" })}
            />
          </ExportCard>
        </>
      ) : (
        <GenerateThemes state={state} />
      )}
    </ExportSection>
  );
}
