// The transcription queue: one row per picked file with its state, skip and cancel.

import { AlertCircle, CheckCircle2, Clock, Loader2, RotateCcw, X, XCircle } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../components";
import type { BatchEntry, BatchStatus } from "../../model/types";
import { useAppStore } from "../../store";
import { countDone, isFailureCut, statusText } from "../../transcription/queue";
import { cancelBatch } from "../../transcription/effects/app";
import { FailedStatus } from "./FailedStatus";

const ICON_SIZE = 16;

function StatusIcon({ status }: { status: BatchStatus }): ReactNode {
  switch (status) {
    case "waiting":
      return <Clock size={ICON_SIZE} className="text-secondary" aria-hidden="true" />;
    case "extracting":
    case "uploading":
    case "transcribing":
      return <Loader2 size={ICON_SIZE} className="spinner queue-active" aria-hidden="true" />;
    case "done":
      return <CheckCircle2 size={ICON_SIZE} className="text-success" aria-hidden="true" />;
    case "error":
      return <AlertCircle size={ICON_SIZE} className="text-error" aria-hidden="true" />;
    case "cancelled":
      return <XCircle size={ICON_SIZE} className="text-secondary" aria-hidden="true" />;
  }
}

function QueueRow({
  entry,
  canSkip,
  onRetry,
}: {
  entry: BatchEntry;
  canSkip: boolean;
  onRetry(entryId: string): void;
}) {
  const updateBatchEntry = useAppStore((s) => s.updateBatchEntry);
  return (
    <li className={`queue-row queue-${entry.status}`}>
      <StatusIcon status={entry.status} />
      <span className="queue-name mono" title={entry.filePath}>
        {entry.fileName}
      </span>
      {entry.status === "error" ? (
        <FailedStatus
          id={`queue-failure-${entry.id}`}
          text={statusText(entry)}
          cut={isFailureCut(entry)}
          message={entry.error}
        />
      ) : (
        <span className="queue-status">{statusText(entry)}</span>
      )}
      {!canSkip && entry.status === "error" && (
        <Button
          size="sm"
          icon={<RotateCcw size={14} aria-hidden="true" />}
          aria-label={`Retry ${entry.fileName}`}
          onClick={() => onRetry(entry.id)}
        >
          Retry
        </Button>
      )}
      {canSkip && entry.status === "waiting" && (
        <Button
          variant="ghost"
          size="icon"
          aria-label={`Skip ${entry.fileName}`}
          onClick={() => updateBatchEntry(entry.id, { status: "cancelled" })}
        >
          <X size={14} aria-hidden="true" />
        </Button>
      )}
    </li>
  );
}

export function QueuePanel({ onRetry }: { onRetry(entryId: string): void }) {
  const queue = useAppStore((s) => s.batchQueue);
  const isTranscribing = useAppStore((s) => s.isTranscribing);
  const clearBatchQueue = useAppStore((s) => s.clearBatchQueue);
  if (queue.length === 0) return null;
  return (
    <section className="card queue-panel" aria-labelledby="queue-title">
      <div className="queue-heading">
        <h2 id="queue-title" className="card-title">
          Processing Queue{" "}
          <span className="text-secondary queue-count">
            ({countDone(queue)} of {queue.length} complete)
          </span>
        </h2>
        {isTranscribing ? (
          <Button size="sm" variant="destructive" onClick={cancelBatch}>
            Cancel All
          </Button>
        ) : (
          <Button size="sm" onClick={clearBatchQueue}>
            Clear
          </Button>
        )}
      </div>
      <ul className="queue-list">
        {queue.map((entry) => (
          <QueueRow key={entry.id} entry={entry} canSkip={isTranscribing} onRetry={onRetry} />
        ))}
      </ul>
    </section>
  );
}
