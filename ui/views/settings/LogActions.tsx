// Where "See app logs for details" leads: the log's folder in the file manager, and the
// diagnostics (version, platform, the log's last lines) on the clipboard for a bug report.

import { ClipboardCopy, FolderOpen } from "lucide-react";
import { Button } from "../../components";
import { errorText } from "../../model/errorText";
import { diagnosticsText, openLogFolder } from "../../settings/effects/log";
import { useResettingState } from "../shared/useResettingState";

const NOTE_MS = 5000;

type Note = { kind: "none" } | { kind: "copied" } | { kind: "error"; message: string };

async function copyText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // The web view may refuse the asynchronous clipboard; the selection copy still works.
    }
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.style.position = "fixed";
  area.style.opacity = "0";
  document.body.append(area);
  area.select();
  const copied = document.execCommand("copy");
  area.remove();
  if (!copied) throw new Error("The clipboard refused the diagnostics.");
}

export function LogActions() {
  const [note, setNote] = useResettingState<Note>({ kind: "none" });
  const fail = (error: unknown) =>
    setNote({ kind: "error", message: errorText(error, "Failed") }, NOTE_MS);
  return (
    <div className="about-actions about-log">
      <Button
        icon={<FolderOpen size={16} aria-hidden="true" />}
        onClick={() => {
          openLogFolder().then(() => setNote({ kind: "none" }), fail);
        }}
      >
        Open log folder
      </Button>
      <Button
        icon={<ClipboardCopy size={16} aria-hidden="true" />}
        onClick={() => {
          diagnosticsText()
            .then(copyText)
            .then(() => setNote({ kind: "copied" }, NOTE_MS), fail);
        }}
      >
        Copy diagnostics
      </Button>
      {note.kind === "copied" && (
        <span className="text-success" role="status">
          Diagnostics copied
        </span>
      )}
      {note.kind === "error" && (
        <span className="text-error" role="alert">
          {note.message}
        </span>
      )}
    </div>
  );
}
