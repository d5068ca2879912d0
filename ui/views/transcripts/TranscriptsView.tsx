// Where a project gets its interviews: transcription of media files, transcript imports, and
// the list of what the project holds.

import { ArrowLeft, ArrowRight } from "lucide-react";
import { Fragment, useCallback, useState, type ReactNode } from "react";
import { Button, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import { formatDuration, modeOf } from "../../model/helpers";
import { describeRemoval, type RemovedTranscript } from "../../model/removal";
import { appStore, selectCurrentProject, useAppStore } from "../../store";
import type { BatchOutcome, TranscriptionPlace } from "../../transcription/effects/batch";
import type { FailureAlert } from "../../transcription/effects/core";
import type { Transcript } from "../../model/types";
import { QueuePanel } from "./QueuePanel";
import { RemovalNotice } from "./RemovalNotice";
import { noteRemovedSoundbiteVersions } from "../../project/effects/files";
import { SourceTabs } from "./SourceTabs";
import { TranscriptCard } from "./TranscriptCard";
import { TranscriptReader } from "./TranscriptReader";
import { PlayerPanel } from "../shared/playback/PlayerPanel";
import { usePlayback } from "../shared/playback/usePlayback";
import { useReadRequest } from "../shared/search/useReadRequest";
import {
  downloadText,
  importSrt,
  importText,
  linkMedia,
  retryFile,
  startBatch,
} from "../../transcription/effects/app";
import { LOCAL_ONLY_REFUSAL } from "../../model/localOnly";
import "./transcripts.css";

interface Alert {
  title: string;
  description: ReactNode;
}

const KEY_ALERT: Alert = {
  title: "AssemblyAI key required",
  description: "Add your AssemblyAI API key in Settings before transcribing audio.",
};

const KEPT_HERE_ALERT: Alert = {
  title: "Kept on this machine",
  description: LOCAL_ONLY_REFUSAL,
};

const NO_LOCAL_SERVER_ALERT: Alert = {
  title: "No speech server on this machine",
  description:
    "Add the address and model of a speech server in Settings, under On this machine, before transcribing here.",
};

/** The alert of a batch or retry that did not start, if it says why. */
function refusalAlert(outcome: BatchOutcome): Alert | null {
  if (outcome === "missing-key") return KEY_ALERT;
  if (outcome === "kept-local") return KEPT_HERE_ALERT;
  if (outcome === "no-local-server") return NO_LOCAL_SERVER_ALERT;
  return null;
}

function alertOf(failure: FailureAlert): Alert {
  if (failure.path === undefined) return { title: failure.title, description: failure.message };
  return {
    title: failure.title,
    description: (
      <>
        Could not write to <span className="mono">{failure.path}</span>.
        <br />
        {failure.message}
      </>
    ),
  };
}

const versionCount = (transcript: Transcript) => transcript.soundbiteVersions?.length ?? 0;

function TranscriptList({
  onFailure,
  onRemove,
}: {
  onFailure(failure: FailureAlert): void;
  onRemove(id: string): void;
}) {
  const transcripts = useAppStore((s) => selectCurrentProject(s)?.transcripts);
  const [readingId, setReadingId] = useState<string | null>(null);
  const onRead = useCallback((id: string) => setReadingId((open) => (open === id ? null : id)), []);
  const playback = usePlayback();
  useReadRequest(transcripts, setReadingId);
  const onDownload = useCallback(
    (id: string) => {
      downloadText(id).then(
        (failure) => failure && onFailure(failure),
        (error: unknown) =>
          onFailure({ title: "Export failed", message: errorText(error, "Unknown error") }),
      );
    },
    [onFailure],
  );
  const onLinkMedia = useCallback(
    (id: string) => {
      linkMedia(id).then(
        (failure) => failure && onFailure(failure),
        (error: unknown) =>
          onFailure({ title: "Link media failed", message: errorText(error, "Unknown error") }),
      );
    },
    [onFailure],
  );
  if (!transcripts || transcripts.length === 0) return null;
  const total = transcripts.reduce((sum, t) => sum + t.durationSeconds, 0);
  const n = transcripts.length;
  return (
    <section className="transcript-list" aria-labelledby="transcripts-added">
      <h2 id="transcripts-added" className="transcripts-added">
        {n} {n === 1 ? "transcript" : "transcripts"} added{" "}
        <span className="text-secondary">
          · TRT <span className="mono">{formatDuration(total)}</span>
        </span>
      </h2>
      <ul className="transcript-cards">
        {transcripts.map((t) => (
          <Fragment key={t.id}>
            <TranscriptCard
              transcript={t}
              reading={readingId === t.id}
              onRead={onRead}
              onDownload={onDownload}
              onRemove={onRemove}
              onLinkMedia={onLinkMedia}
            />
            {readingId === t.id && (
              <li className="transcript-reader-item">
                <TranscriptReader transcript={t} playback={playback} />
              </li>
            )}
          </Fragment>
        ))}
      </ul>
      <PlayerPanel playback={playback} />
    </section>
  );
}

export function TranscriptsView() {
  const setView = useAppStore((s) => s.setView);
  const isTranscribing = useAppStore((s) => s.isTranscribing);
  const hasTranscripts = useAppStore((s) => (selectCurrentProject(s)?.transcripts.length ?? 0) > 0);
  const selectsMode = useAppStore((s) => {
    const project = selectCurrentProject(s);
    return project !== undefined && modeOf(project) === "selects";
  });
  const [alert, setAlert] = useState<Alert | null>(null);
  const onFailure = useCallback((failure: FailureAlert) => setAlert(alertOf(failure)), []);
  const removeTranscript = useAppStore((s) => s.removeTranscript);
  const restoreTranscript = useAppStore((s) => s.restoreTranscript);
  const currentProjectId = useAppStore((s) => s.currentProjectId);
  const [removed, setRemoved] = useState<RemovedTranscript | null>(null);
  const onRemove = useCallback(
    (id: string) => {
      const project = selectCurrentProject(appStore.getState());
      const what = project && describeRemoval(project, id);
      removeTranscript(id);
      if (project && what) {
        // Its soundbite versions leave the file on purpose: the next save may drop them.
        noteRemovedSoundbiteVersions(project.filePath, versionCount(what.transcript));
        setRemoved(what);
      }
    },
    [removeTranscript],
  );
  const undoRemoval = () => {
    if (removed) {
      restoreTranscript(removed.transcript, removed.index);
      const project = selectCurrentProject(appStore.getState());
      if (project)
        noteRemovedSoundbiteVersions(project.filePath, -versionCount(removed.transcript));
    }
    setRemoved(null);
  };

  const showRefusal = (outcome: BatchOutcome) => {
    const refusal = refusalAlert(outcome);
    if (refusal) setAlert(refusal);
  };
  const retry = (entryId: string) => {
    retryFile(entryId).then(showRefusal, (error: unknown) =>
      console.error("[transcription]", error),
    );
  };
  const transcribe = (place: TranscriptionPlace) => {
    startBatch(place).then(showRefusal, (error: unknown) =>
      console.error("[transcription]", error),
    );
  };
  const runImport = (start: () => Promise<FailureAlert | null>) => {
    start().then(
      (failure) => failure && onFailure(failure),
      (error: unknown) =>
        onFailure({
          title: "Import failed",
          message: `Import failed: ${errorText(error, "Unknown error")}`,
        }),
    );
  };

  return (
    <div className="view transcripts">
      <h1>Transcripts</h1>
      <p className="text-secondary view-intro">
        Add interview transcripts to your project. You can transcribe audio directly or import
        existing SRT files. Speaker naming can be done on the next page.
      </p>
      <SourceTabs
        onTranscribe={transcribe}
        onImportSrt={() => runImport(importSrt)}
        onImportText={() => runImport(importText)}
      />
      <QueuePanel onRetry={retry} />
      {removed !== null && removed.projectId === currentProjectId && (
        <RemovalNotice removed={removed} onUndo={undoRemoval} onDismiss={() => setRemoved(null)} />
      )}
      <TranscriptList onFailure={onFailure} onRemove={onRemove} />
      <div className="view-actions">
        <Button icon={<ArrowLeft size={16} aria-hidden="true" />} onClick={() => setView("home")}>
          Back
        </Button>
        <Button
          variant="primary"
          disabled={!hasTranscripts || isTranscribing}
          onClick={() => setView(selectsMode ? "soundbites" : "create-narrative")}
        >
          {selectsMode ? "Choose Selects" : "Create Narrative"}
          <ArrowRight size={16} aria-hidden="true" />
        </Button>
      </div>
      <ConfirmDialog
        open={alert !== null}
        onOpenChange={(open) => !open && setAlert(null)}
        title={alert?.title ?? ""}
        description={alert?.description}
        isAlert
      />
    </div>
  );
}
