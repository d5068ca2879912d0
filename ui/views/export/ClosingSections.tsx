// The end of the view: everything at once, what was written, the other mode, how to import,
// and the way back.

import { ArrowLeft, CheckCircle2, Loader2, PackageOpen } from "lucide-react";
import { Button, Card } from "../../components";
import { hasSoundbites } from "../../export";
import { modeOf } from "../../model/helpers";
import type { Project } from "../../model/types";
import { useAppStore } from "../../store";
import type { ExportState } from "./useExportState";

export function NothingToExport({ selectsMode }: { selectsMode: boolean }) {
  const setView = useAppStore((s) => s.setView);
  return (
    <Card className="nothing-to-export">
      <p>Nothing to export yet.</p>
      <button
        type="button"
        className="link-button"
        onClick={() => setView(selectsMode ? "soundbites" : "create-narrative")}
      >
        {selectsMode ? "Go to Selects" : "Create Narrative"}
      </button>
    </Card>
  );
}

function DownloadEverything({ state, onDownload }: { state: ExportState; onDownload(): void }) {
  const busy = state.downloading;
  return (
    <Card className="download-everything" title="Download Everything">
      <p className="text-secondary">
        Export all available formats to your project folder in one click.
      </p>
      <p className="download-progress" role="status" aria-live="polite">
        {state.progress}
      </p>
      <Button
        variant="primary"
        disabled={busy}
        aria-busy={busy || undefined}
        icon={
          busy ? (
            <Loader2 size={16} className="spinner" aria-hidden="true" />
          ) : (
            <PackageOpen size={16} aria-hidden="true" />
          )
        }
        onClick={onDownload}
      >
        {busy ? "Exporting..." : "Download Everything"}
      </Button>
    </Card>
  );
}

function Exported({ paths }: { paths: readonly string[] }) {
  if (paths.length === 0) return null;
  return (
    <section className="card exported" role="status" aria-labelledby="exported-title">
      <h2 id="exported-title" className="card-title text-success">
        <CheckCircle2 size={16} aria-hidden="true" /> Exported Successfully
      </h2>
      <ul className="path-list">
        {paths.map((path, index) => (
          <li key={`${index}:${path}`} title={path}>
            {path}
          </li>
        ))}
      </ul>
    </section>
  );
}

function ModeLink({ project }: { project: Project }) {
  const updateMode = useAppStore((s) => s.updateProjectMode);
  const setView = useAppStore((s) => s.setView);
  const mode = modeOf(project);
  if (mode === "both") return null;
  const toSelects = mode === "ai-cut";
  return (
    <p className="mode-link">
      <button
        type="button"
        className="link-button"
        onClick={() => {
          updateMode("both");
          setView(toSelects ? "soundbites" : "create-narrative");
        }}
      >
        {toSelects ? "Add Selects to this project" : "Add AI Cut to this project"}
      </button>
    </p>
  );
}

function ImportHelp({ offline }: { offline: boolean }) {
  return (
    <Card className="import-help" title="How to Import into Premiere Pro">
      <ol>
        <li>Open Premiere Pro</li>
        <li>Go to File → Import</li>
        <li>Select the exported .xml file</li>
        <li>The timeline will appear as a new sequence in your project panel</li>
        <li>
          {offline
            ? "Right-click offline clips → Link Media to reconnect your source files"
            : "Make sure your source media files are in the same location referenced during project setup"}
        </li>
      </ol>
    </Card>
  );
}

export function ClosingSections({
  project,
  state,
  onDownload,
}: {
  project: Project;
  state: ExportState;
  onDownload(): void;
}) {
  const setView = useAppStore((s) => s.setView);
  const mode = modeOf(project);
  const back =
    mode === "selects" || (mode === "both" && hasSoundbites(project))
      ? "soundbites"
      : state.choices.narrative
        ? "narrative"
        : "soundbites";
  return (
    <>
      <DownloadEverything state={state} onDownload={onDownload} />
      <Exported paths={state.exported} />
      <ModeLink project={project} />
      <ImportHelp offline={state.offline} />
      <div className="view-actions">
        <Button icon={<ArrowLeft size={16} aria-hidden="true" />} onClick={() => setView(back)}>
          Back
        </Button>
      </div>
    </>
  );
}
