// Each transcript as plain text.

import type { Project } from "../../model/types";
import { ExportButton, ExportCard, ExportSection } from "./ExportCard";
import type { RunExport } from "./ExportView";

export function TranscriptsSection({ project, run }: { project: Project; run: RunExport }) {
  return (
    <ExportSection id="transcript-exports" title="Transcripts">
      <ExportCard
        title="Individual Transcripts (Text)"
        description="Plain text transcripts with speaker names, timecodes, and full dialogue."
      >
        {project.transcripts.length > 1 && (
          <ExportButton label="Export All" onClick={() => run({ kind: "transcriptsAll" })} />
        )}
      </ExportCard>
      <ul className="file-rows" aria-label="Transcripts">
        {project.transcripts.map((transcript) => (
          <li key={transcript.id} className="file-row">
            <span className="mono">{transcript.sourceFileName}</span>
            <ExportButton
              label="Export"
              onClick={() => run({ kind: "transcript", transcriptId: transcript.id })}
            />
          </li>
        ))}
      </ul>
    </ExportSection>
  );
}
