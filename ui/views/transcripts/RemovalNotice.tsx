// The message after a transcript was removed: what went with it, and "Undo", which puts it
// back exactly as it was.

import { Undo2, X } from "lucide-react";
import { Button } from "../../components";
import { removalMessage, type RemovedTranscript } from "../../model/removal";

export function RemovalNotice({
  removed,
  onUndo,
  onDismiss,
}: {
  removed: RemovedTranscript;
  onUndo(): void;
  onDismiss(): void;
}) {
  return (
    <div className="removal-notice" role="status" aria-live="polite">
      <p>{removalMessage(removed)}</p>
      <Button size="sm" icon={<Undo2 size={14} aria-hidden="true" />} onClick={onUndo}>
        Undo
      </Button>
      <Button variant="ghost" size="icon" aria-label="Dismiss message" onClick={onDismiss}>
        <X size={16} aria-hidden="true" />
      </Button>
    </div>
  );
}
