// The selects' exports: per-interview and combined timelines and the selects log, with the
// model version picker (which changes the project) and the source choice.

import { aiVersionOptionText, aiVersions, hasAiVersion, type SelectsSource } from "../../export";
import type { Project } from "../../model/types";
import { useAppStore } from "../../store";
import { ExportButton, ExportCard, ExportSection } from "./ExportCard";
import type { RunExport } from "./ExportView";
import type { ExportState } from "./useExportState";

const SOURCES: { value: SelectsSource; label: string }[] = [
  { value: "segments", label: "Segments" },
  { value: "ai", label: "AI" },
  { value: "both", label: "Both" },
];

function VersionPicker({ project, state }: { project: Project; state: ExportState }) {
  const setActive = useAppStore((s) => s.setActiveSoundbiteVersion);
  const versions = aiVersions(project);
  if (versions.length <= 1) return null;
  const choose = (index: number) => {
    state.setAiVersionChoice(index);
    for (const transcript of project.transcripts) setActive(transcript.id, index);
  };
  return (
    <label className="picker">
      <span>AI Version:</span>
      <select
        value={state.aiVersionChoice}
        onChange={(event) => choose(Number(event.target.value))}
      >
        {versions.map((entry) => (
          <option key={entry.index} value={entry.index}>
            {aiVersionOptionText(entry)}
          </option>
        ))}
      </select>
    </label>
  );
}

function SourceChoice({ state }: { state: ExportState }) {
  return (
    <div className="source-choice">
      <div className="button-row" role="group" aria-label="Source">
        <span className="setting-label">Source:</span>
        {SOURCES.map(({ value, label }) => (
          <button
            key={value}
            type="button"
            className="choice"
            aria-pressed={state.choices.source === value}
            onClick={() => state.setSource(value)}
          >
            {label}
          </button>
        ))}
      </div>
      <label className="check inline">
        <input
          type="checkbox"
          checked={state.choices.includeAiPicks}
          onChange={(event) => state.setIncludeAiPicks(event.target.checked)}
        />
        <span className="check-label">Include AI picks as selects</span>
      </label>
    </div>
  );
}

export function SelectsSection({
  project,
  state,
  run,
}: {
  project: Project;
  state: ExportState;
  run: RunExport;
}) {
  const { counts } = state;
  const several = project.transcripts.length > 1;
  return (
    <ExportSection
      id="selects-exports"
      title="Selects Exports"
      note={`(${counts.clips} clips, ${counts.starred} starred)`}
    >
      <VersionPicker project={project} state={state} />
      {hasAiVersion(project) && <SourceChoice state={state} />}
      <ExportCard
        title="Per-File Interview Timeline"
        description="V1 = full interview, V2 = starred clips raised at matching positions."
      >
        {several && (
          <ExportButton
            label="Export All"
            disabled={state.downloading}
            onClick={() => run({ kind: "perFileAll" })}
          />
        )}
      </ExportCard>
      <ul className="file-rows" aria-label="Per-file timelines">
        {project.transcripts.map((transcript) => (
          <li key={transcript.id} className="file-row">
            <span className="mono">
              {transcript.sourceFileName}{" "}
              <span className="text-secondary">
                ({counts.starredByTranscript.get(transcript.id) ?? 0} starred)
              </span>
            </span>
            <ExportButton
              label="Export"
              disabled={state.downloading}
              onClick={() => run({ kind: "perFile", transcriptId: transcript.id })}
            />
          </li>
        ))}
      </ul>
      {several && (
        <ExportCard
          title="Combined Interview Timeline"
          description="All transcripts in one timeline. V1 = full interview, V2 = starred (raised)."
          detail={
            <label className="gap-field">
              Gap between interviews:{" "}
              <input
                type="number"
                className="number-field"
                aria-label="Gap seconds"
                min={0}
                step={1}
                value={state.choices.gapSeconds}
                onChange={(event) => {
                  const value = Number(event.target.value);
                  if (Number.isFinite(value)) state.setGapSeconds(Math.max(0, value));
                }}
              />{" "}
              seconds
            </label>
          }
        >
          <ExportButton
            label="Export Combined Timeline"
            onClick={() => run({ kind: "combined" })}
          />
        </ExportCard>
      )}
      <ExportCard
        title="Selects Log (Text)"
        description="Simple log of all starred clips grouped by source file."
      >
        <ExportButton
          label="Export Selects Log"
          disabled={counts.starred === 0}
          onClick={() => run({ kind: "selectsLog" })}
        />
      </ExportCard>
    </ExportSection>
  );
}
