import { FileText, Folder, ShieldOff } from "lucide-react";
import { useEffect, useState } from "react";
import { Button, Card, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import {
  listReachablePaths,
  revokeReachablePath,
  type ReachablePath as Entry,
} from "../../settings/effects/reachablePaths";

const KIND_TEXT: Record<string, string> = {
  folder: "Folder — everything inside is reachable",
  "folder-top-level": "Folder — only the files directly inside it",
  file: "File",
  "file-read-only": "File — read-only, can't be edited or deleted",
};

function isFolder(kind: string): boolean {
  return kind === "folder" || kind === "folder-top-level";
}

export function ReachablePathsPanel() {
  const [entries, setEntries] = useState<Entry[] | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const [revoking, setRevoking] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    listReachablePaths().then(
      (found) => live && setEntries(found),
      () => live && setEntries([]),
    );
    return () => {
      live = false;
    };
  }, []);

  const revoke = async () => {
    if (chosen === null) return;
    setRevoking(true);
    setFailure(null);
    try {
      await revokeReachablePath(chosen);
      setEntries((current) => (current ?? []).filter((entry) => entry.path !== chosen));
      setChosen(null);
    } catch (error) {
      setFailure(errorText(error, "Revoking failed"));
    } finally {
      setRevoking(false);
    }
  };

  return (
    <Card title="What Tessaro Can Reach" aria-label="What Tessaro Can Reach">
      <p className="text-secondary panel-intro">
        Folders and files you&apos;ve opened or saved from inside the app. Revoking one means
        Tessaro can no longer reach it until you pick it again — a project relying on a revoked
        folder or file will stop working until then.
      </p>
      {entries === null ? (
        <p className="text-muted">Loading...</p>
      ) : entries.length === 0 ? (
        <p className="text-muted">
          Nothing yet. Opening or saving a file grants Tessaro access to it.
        </p>
      ) : (
        <ul className="settings-list">
          {entries.map((entry, index) => (
            <li key={`${entry.kind}:${entry.path}:${index}`} className="settings-row">
              <span className="row-icon">
                {isFolder(entry.kind) ? (
                  <Folder size={16} aria-hidden="true" />
                ) : (
                  <FileText size={16} aria-hidden="true" />
                )}
              </span>
              <span className="row-main">
                <span className="row-path mono" title={entry.path} id={`reachable-${index}`}>
                  {entry.path}
                </span>
                <span className="row-sub">{KIND_TEXT[entry.kind] ?? entry.kind}</span>
              </span>
              <Button
                size="sm"
                aria-describedby={`reachable-${index}`}
                icon={<ShieldOff size={14} aria-hidden="true" />}
                onClick={() => {
                  setFailure(null);
                  setChosen(entry.path);
                }}
              >
                Revoke
              </Button>
            </li>
          ))}
        </ul>
      )}
      <ConfirmDialog
        open={chosen !== null}
        onOpenChange={(next) => {
          if (!next) setChosen(null);
        }}
        title="Revoke Access"
        description={
          <>
            <p>
              Tessaro will no longer be able to reach <strong>{chosen}</strong>. Any project relying
              on it will stop working until you pick it again.
            </p>
            {failure !== null && (
              <p className="text-error" role="alert">
                {failure}
              </p>
            )}
          </>
        }
        confirmLabel="Revoke"
        variant="destructive"
        busy={revoking}
        busyLabel="Revoking..."
        onConfirm={() => void revoke()}
      />
    </Card>
  );
}
