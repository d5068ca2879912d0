// Every output of a project in one place: timelines, edit decision list and documents of the
// rough cut, selects timelines and log, the thematic exports, transcripts, and all of them at
// once into the export folder.

import { useCallback, useState } from "react";
import { ConfirmDialog } from "../../components";
import { hasSoundbites, saveSteps, type ExportAction, type ExportChoices } from "../../export";
import type { ExportAlert } from "../../export/effects/exportFiles";
import { checkMedia, downloadAll, saveSeries } from "../../export/effects/app";
import { probeProjectMedia } from "../../transcription/effects/app";
import { modeOf } from "../../model/helpers";
import type { Project } from "../../model/types";
import { appStore, selectCurrentProject, useAppStore } from "../../store";
import { AiCutSection } from "./AiCutSection";
import { AlertDialog } from "./AlertDialog";
import { ClosingSections, NothingToExport } from "./ClosingSections";
import { MissingMedia, SettingsPanel } from "./SettingsPanel";
import { SelectsSection } from "./SelectsSection";
import { ThematicSection } from "./ThematicSection";
import { TranscriptsSection } from "./TranscriptsSection";
import { useExportState } from "./useExportState";
import "./export.css";

export type RunExport = (action: ExportAction) => void;

function offlineQuestion(count: number): string {
  const files = count === 1 ? "file" : "files";
  return `${count} media ${files} not found on disk. The timeline will reference offline clips that you can relink in Premiere.`;
}

function ExportContent({ project }: { project: Project }) {
  const state = useExportState(project);
  const [alert, setAlert] = useState<ExportAlert | null>(null);
  const [offlineAsk, setOfflineAsk] = useState<{ missing: string[] } | null>(null);
  const { choices, addExported, setDrawingSlates } = state;

  const runSteps = useCallback(
    (current: ExportChoices, action: ExportAction) =>
      saveSeries(saveSteps(current, action), {
        resolution: current.project.settings.resolution,
        onAlert: setAlert,
        onExported: addExported,
        onSlates: setDrawingSlates,
      }),
    [addExported, setDrawingSlates],
  );

  // Media of projects made before probing get their facts (timecode, sound) before the first
  // export; the export then reads the project as it is after that.
  const withMediaFacts = async (): Promise<ExportChoices> => {
    await probeProjectMedia();
    const fresh = selectCurrentProject(appStore.getState());
    return fresh?.id === choices.project.id ? { ...choices, project: fresh } : choices;
  };

  const run: RunExport = (action) => {
    void withMediaFacts().then((current) => {
      if (action.kind !== "roughCut") {
        void runSteps(current, action);
        return;
      }
      void checkMedia(current.project.transcripts, current.offline).then((missing) => {
        state.setMissing(missing);
        if (missing.length === 0) void runSteps(current, action);
        else setOfflineAsk({ missing });
      });
    });
  };

  const exportOffline = () => {
    const missing = offlineAsk?.missing ?? [];
    setOfflineAsk(null);
    // The user agreed to offline clips for the missing files only: an editor missing one file
    // of five must not have to relink all five.
    void withMediaFacts().then((current) =>
      runSteps({ ...current, offlineMedia: missing }, { kind: "roughCut" }),
    );
  };

  const download = () => {
    state.setDownloading(true);
    void withMediaFacts()
      .then((current) =>
        downloadAll(current, {
          resolution: project.settings.resolution,
          setProgress: state.setProgress,
          onExported: addExported,
          onAlert: setAlert,
        }),
      )
      .finally(() => state.setDownloading(false));
  };

  return (
    <>
      <SettingsPanel project={project} state={state} />
      <MissingMedia missing={state.missing} />
      {choices.narrative && <AiCutSection project={project} state={state} run={run} />}
      {hasSoundbites(project) && <SelectsSection project={project} state={state} run={run} />}
      <ThematicSection project={project} state={state} run={run} />
      <TranscriptsSection project={project} run={run} />
      <ClosingSections project={project} state={state} onDownload={download} />
      <AlertDialog alert={alert} onClose={() => setAlert(null)} />
      <ConfirmDialog
        open={offlineAsk !== null}
        onOpenChange={(open) => !open && setOfflineAsk(null)}
        title="Export as offline clips?"
        description={offlineQuestion(offlineAsk?.missing.length ?? 0)}
        confirmLabel="Export offline"
        onConfirm={exportOffline}
      />
    </>
  );
}

export function ExportView() {
  const project = useAppStore(selectCurrentProject);
  if (!project) return null;
  const anything =
    project.narratives[project.currentNarrativeIndex] !== undefined || hasSoundbites(project);
  return (
    <div className="view export">
      <h1>Export</h1>
      <p className="text-secondary view-intro">
        Export your project as timelines, documents, or individual transcripts.
      </p>
      {anything ? (
        <ExportContent key={project.id} project={project} />
      ) : (
        <NothingToExport selectsMode={modeOf(project) === "selects"} />
      )}
    </div>
  );
}
