// The rough cut's exports: timeline, edit decision list, paper edit, narration and summary,
// with the version picker that only changes what this view exports.

import { clipCount, hasNarration, narrativeOptionText } from "../../export";
import type { Project } from "../../model/types";
import { ExportButton, ExportCard, ExportSection } from "./ExportCard";
import type { RunExport } from "./ExportView";
import type { ExportState } from "./useExportState";

export function AiCutSection({
  project,
  state,
  run,
}: {
  project: Project;
  state: ExportState;
  run: RunExport;
}) {
  const narrative = state.choices.narrative;
  if (!narrative) return null;
  const sections = narrative.sections.length;
  return (
    <ExportSection id="ai-cut-exports" title="AI Cut Exports">
      {project.narratives.length > 1 && (
        <label className="picker">
          <span>Version:</span>
          <select
            value={state.narrativeChoice}
            onChange={(event) => state.setNarrativeChoice(Number(event.target.value))}
          >
            {project.narratives.map((n, index) => (
              <option key={n.id || index} value={index}>
                {narrativeOptionText(n, index)}
              </option>
            ))}
          </select>
        </label>
      )}
      <ExportCard
        title="Premiere Pro Timeline (XML)"
        description="FCP 7 XML timeline from the narrative outline with frame-accurate clip placements."
        detail={`${clipCount(narrative)} clips across ${sections} sections`}
      >
        <ExportButton label="Export Timeline XML" onClick={() => run({ kind: "roughCut" })} />
      </ExportCard>
      <ExportCard
        title="Edit Decision List (EDL)"
        description="CMX 3600 format EDL compatible with Premiere Pro, DaVinci Resolve, and other NLEs."
      >
        <ExportButton label="Export EDL" onClick={() => run({ kind: "edl" })} />
      </ExportCard>
      <ExportCard
        title="Captions of the Cut"
        description="The clips' own words on the cut's timeline, at most two lines of 42 characters a cue."
      >
        <label className="check">
          <input
            type="checkbox"
            checked={state.captionSpeakerNames}
            onChange={(event) => state.setCaptionSpeakerNames(event.target.checked)}
          />
          <span className="check-label">Speaker names in captions</span>
        </label>
        <ExportButton label="Captions (SRT)" onClick={() => run({ kind: "captionsSrt" })} />
        <ExportButton label="Captions (WebVTT)" onClick={() => run({ kind: "captionsVtt" })} />
      </ExportCard>
      <ExportCard
        title="Paper Edit (Text)"
        description="Formatted narrative outline with clip details, editorial rationale, and cumulative runtime."
      >
        <ExportButton label="Export Paper Edit" onClick={() => run({ kind: "paperEdit" })} />
      </ExportCard>
      {hasNarration(narrative) && (
        <ExportCard
          title="Narration Suggestions (Text)"
          description="AI-suggested narration text for each section, ready for a narrator or scratch track."
        >
          <ExportButton label="Export Narration" onClick={() => run({ kind: "narration" })} />
        </ExportCard>
      )}
      <ExportCard
        title="Project Summary"
        description="Overview text file with project stats, model used, clip counts, and themes."
      >
        <ExportButton label="Export Project Summary" onClick={() => run({ kind: "summary" })} />
      </ExportCard>
    </ExportSection>
  );
}
