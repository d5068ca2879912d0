// Offers a newer release, then downloads, verifies and opens it through the core.

import * as Dialog from "@radix-ui/react-dialog";
import { Download, Loader2, X } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../components";
import { errorText } from "../../model/errorText";
import { appStore, useAppStore } from "../../store";
import { downloadUpdate } from "../../update/effects/downloadUpdate";
import { getUpdateHandoff, type UpdateHandoff } from "../../update/effects/handoff";
import { quitApplication } from "../../update/effects/quit";
import { percentOf, progressText } from "../../update/progress";
import "./update-dialog.css";

type Phase = "idle" | "downloading" | "done" | "error";

export function UpdateDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
}) {
  const manifest = useAppStore((s) => s.availableUpdate);
  const progress = useAppStore((s) => s.updateProgress);
  const updateError = useAppStore((s) => s.updateError);
  const [phase, setPhase] = useState<Phase>("idle");
  // Unknown until the core answers; the offer to install waits for it.
  const [handoff, setHandoff] = useState<UpdateHandoff | null>(null);
  const offered = open && manifest !== null;

  useEffect(() => {
    if (!offered) return;
    let live = true;
    void getUpdateHandoff().then((answer) => live && setHandoff(answer));
    return () => {
      live = false;
    };
  }, [offered]);

  if (!manifest) return null;

  const requestOpenChange = (next: boolean) => {
    if (next) {
      onOpenChange(true);
      return;
    }
    // A download in flight cannot be abandoned half way: it finishes or fails first.
    if (phase === "downloading") return;
    setPhase("idle");
    appStore.getState().clearUpdate();
    onOpenChange(false);
  };

  const start = async () => {
    setPhase("downloading");
    const state = appStore.getState();
    state.clearUpdate();
    try {
      await downloadUpdate(manifest, (p) => appStore.getState().setUpdateProgress(p));
      setPhase("done");
    } catch (error) {
      appStore.getState().setUpdateError(errorText(error, "Update failed"));
      setPhase("error");
    }
  };

  const offerTitle = `Update available — v${manifest.version}`;
  const title =
    phase === "done" ? "Download complete" : phase === "error" ? "Update failed" : offerTitle;

  return (
    <Dialog.Root open={open} onOpenChange={requestOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog-content update-dialog" aria-describedby={undefined}>
          <Dialog.Title className="dialog-title">{title}</Dialog.Title>
          <div className="dialog-description">
            {phase === "idle" && (
              <p className="update-notes">
                {manifest.notes ?? "A newer version of Tessaro is available."}
              </p>
            )}
            {phase === "idle" && handoff?.available === false && (
              <p className="update-how-to">{handoff.howToUpdate}</p>
            )}
            {phase === "downloading" && (
              <>
                <div
                  className="update-progress"
                  role="progressbar"
                  aria-label="Download progress"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={progress ? percentOf(progress) : 0}
                >
                  <div
                    className="update-progress-fill"
                    style={{ width: `${progress ? percentOf(progress) : 0}%` }}
                  />
                </div>
                <p className="update-progress-text" aria-live="polite">
                  Downloading… {progress ? progressText(progress) : "preparing…"}
                </p>
              </>
            )}
            {phase === "done" && (
              <p>
                The DMG has been downloaded and opened. Drag <strong>Tessaro</strong> to your
                Applications folder (replacing the existing copy), then relaunch the app.
              </p>
            )}
            {phase === "error" && (
              <p className="text-error" role="alert">
                {updateError ?? "Something went wrong during the update."}
              </p>
            )}
          </div>
          <div className="dialog-actions">
            {phase === "idle" && handoff?.available === false && (
              <Button variant="primary" onClick={() => requestOpenChange(false)}>
                Close
              </Button>
            )}
            {phase === "idle" && handoff?.available !== false && (
              <>
                <Button onClick={() => requestOpenChange(false)}>Later</Button>
                {handoff?.available && (
                  <Button
                    variant="primary"
                    icon={<Download size={16} aria-hidden="true" />}
                    onClick={() => void start()}
                  >
                    Install now
                  </Button>
                )}
              </>
            )}
            {phase === "downloading" && (
              <Button
                variant="primary"
                disabled
                icon={<Loader2 size={16} className="spinner" aria-hidden="true" />}
              >
                Downloading…
              </Button>
            )}
            {phase === "done" && (
              <Button variant="primary" onClick={quitApplication}>
                Quit and install
              </Button>
            )}
            {phase === "error" && (
              <>
                <Button onClick={() => requestOpenChange(false)}>Close</Button>
                <Button variant="primary" onClick={() => void start()}>
                  Try again
                </Button>
              </>
            )}
          </div>
          {phase !== "downloading" && (
            <Dialog.Close asChild>
              <Button variant="ghost" size="icon" className="dialog-close" aria-label="Close">
                <X size={16} aria-hidden="true" />
              </Button>
            </Dialog.Close>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
