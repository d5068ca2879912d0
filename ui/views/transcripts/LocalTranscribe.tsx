// "Transcribe on this machine": the files go to the speech server on the editor's own computer.
// Offered only once that server is set up; in a project kept on this machine it is the only way.

import { HardDrive, Loader2 } from "lucide-react";
import { Button } from "../../components";
import { hasLocalSpeech } from "../../model/localOnly";
import { useAppStore } from "../../store";
import { isActive } from "../../transcription/queue";

export function LocalTranscribe({
  kept,
  onTranscribe,
}: {
  /** The project is kept on this machine: the cloud service is not offered. */
  kept: boolean;
  onTranscribe(): void;
}) {
  const ready = useAppStore((s) => hasLocalSpeech(s.localServices));
  const model = useAppStore((s) => s.localServices.speechModel.trim());
  const isTranscribing = useAppStore((s) => s.isTranscribing);
  const progress = useAppStore((s) => s.transcriptionProgress);
  // The line belongs to the button whose batch runs, in this showing of the view or a later one.
  const runsHere = useAppStore(
    (s) =>
      s.isTranscribing &&
      s.batchQueue.some((e) => e.onThisMachine && (e.status === "waiting" || isActive(e.status))),
  );
  const setView = useAppStore((s) => s.setView);
  if (!ready) {
    if (!kept) return null;
    return (
      <p className="key-warning">
        <span className="text-warning">
          This project is kept on this machine: set up a speech server on this machine to transcribe
          here.
        </span>{" "}
        <button type="button" className="link-button" onClick={() => setView("settings")}>
          Go to Settings
        </button>
      </p>
    );
  }
  return (
    <>
      <p className="text-secondary tab-intro">
        {kept ? "Transcribe" : "Or transcribe"} with the speech server on this computer (
        <span className="mono">{model}</span>): the audio never leaves this machine.
      </p>
      <Button
        variant={kept ? "primary" : "default"}
        disabled={isTranscribing}
        aria-busy={runsHere || undefined}
        icon={
          runsHere ? (
            <Loader2 size={16} className="spinner" aria-hidden="true" />
          ) : (
            <HardDrive size={16} aria-hidden="true" />
          )
        }
        onClick={onTranscribe}
      >
        {runsHere ? (
          <span role="status">{progress !== "" ? progress : "Processing..."}</span>
        ) : (
          "Transcribe on this machine"
        )}
      </Button>
    </>
  );
}
