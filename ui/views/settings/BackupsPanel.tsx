import { Clapperboard, History, Mic, Star } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { Button, Card, ConfirmDialog } from "../../components";
import type { BackupEntry, BackupReason } from "../../model/types";
import { errorText } from "../../model/errorText";
import { listBackups, restoreBackup } from "../../project/effects/files";
import { appStore } from "../../store";
import { useResettingState } from "../shared/useResettingState";

const RESTORED_MS = 3000;

const REASONS: Record<BackupReason, { label: string; icon: ReactNode }> = {
  transcription: { label: "Transcription", icon: <Mic size={16} aria-hidden="true" /> },
  narrative: { label: "Narrative", icon: <Clapperboard size={16} aria-hidden="true" /> },
  soundbites: { label: "Soundbites", icon: <Star size={16} aria-hidden="true" /> },
};

export function BackupsPanel({ filePath }: { filePath: string }) {
  // The list with the file it belongs to: a list of another file reads as still loading.
  const [listed, setListed] = useState<{ filePath: string; backups: BackupEntry[] } | null>(null);
  const backups = listed?.filePath === filePath ? listed.backups : null;
  const [chosen, setChosen] = useState<BackupEntry | null>(null);
  const [restoring, setRestoring] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [restored, setRestored] = useResettingState(false);

  useEffect(() => {
    let live = true;
    listBackups(filePath).then(
      (found) => live && setListed({ filePath, backups: found }),
      () => live && setListed({ filePath, backups: [] }),
    );
    return () => {
      live = false;
    };
  }, [filePath]);

  const restore = async () => {
    if (!chosen) return;
    setRestoring(true);
    try {
      const project = await restoreBackup(chosen.path, filePath);
      const state = appStore.getState();
      state.setProjects(state.projects.map((p) => (p.id === project.id ? project : p)));
      setChosen(null);
      setRestored(true, RESTORED_MS);
    } catch (error) {
      setChosen(null);
      setFailure(`Restore failed: ${errorText(error, "Unknown error")}`);
    } finally {
      setRestoring(false);
    }
  };

  return (
    <Card title="Project Backups" aria-label="Project Backups">
      <p className="text-secondary panel-intro">
        Automatic backups created after AI operations. Last 3 kept.
      </p>
      {backups === null ? (
        <p className="text-muted">Loading backups...</p>
      ) : backups.length === 0 ? (
        <p className="text-muted">
          No backups yet. Backups are created automatically after transcription, narrative
          generation, and soundbite generation.
        </p>
      ) : (
        <ul className="settings-list">
          {backups.map((backup, index) => (
            <li key={backup.path} className="settings-row">
              <span className="row-icon">{REASONS[backup.reason].icon}</span>
              <span className="row-main" id={`backup-${index}`}>
                <span className="row-title">{REASONS[backup.reason].label}</span>
                <span className="row-sub mono">{backup.displayTime}</span>
              </span>
              <Button
                size="sm"
                aria-describedby={`backup-${index}`}
                icon={<History size={14} aria-hidden="true" />}
                onClick={() => setChosen(backup)}
              >
                Restore
              </Button>
            </li>
          ))}
        </ul>
      )}
      {restored && (
        <p className="text-success" role="status">
          Project restored successfully.
        </p>
      )}
      <ConfirmDialog
        open={chosen !== null}
        onOpenChange={(next) => {
          if (!next) setChosen(null);
        }}
        title="Restore from Backup"
        description={
          restoring ? (
            "Restoring backup... please wait."
          ) : chosen ? (
            <>
              This will replace your current project data with the backup from{" "}
              <strong>{chosen.displayTime}</strong> ({REASONS[chosen.reason].label}). Any changes
              made since this backup will be lost.
            </>
          ) : undefined
        }
        confirmLabel="Restore Backup"
        variant="destructive"
        busy={restoring}
        busyLabel="Restoring..."
        onConfirm={() => void restore()}
      />
      <ConfirmDialog
        open={failure !== null}
        onOpenChange={(next) => {
          if (!next) setFailure(null);
        }}
        title="Restore failed"
        description={failure ?? ""}
        isAlert
      />
    </Card>
  );
}
