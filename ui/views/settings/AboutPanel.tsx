import { Download, Loader2, RefreshCw } from "lucide-react";
import { Button, Card } from "../../components";
import { appStore, useAppStore } from "../../store";
import { asSentence, errorText } from "../../model/errorText";
import { checkForUpdate } from "../../update/effects/checkForUpdate";
import { useResettingState } from "../shared/useResettingState";
import { useOpenUpdateDialog } from "../update/updateDialogContext";
import { LogActions } from "./LogActions";

const UP_TO_DATE_MS = 4000;
const CHECK_ERROR_MS = 6000;

type CheckState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "up-to-date" }
  | { kind: "error"; message: string };

export function AboutPanel({ version }: { version: string }) {
  const availableUpdate = useAppStore((s) => s.availableUpdate);
  const updateCheckFailure = useAppStore((s) => s.updateCheckFailure);
  const openUpdateDialog = useOpenUpdateDialog();
  const [check, setCheck] = useResettingState<CheckState>({ kind: "idle" });

  const runCheck = async () => {
    setCheck({ kind: "checking" });
    try {
      const manifest = await checkForUpdate();
      // A check that got through answers what the note about the failed one was asking.
      appStore.getState().setUpdateCheckFailure(null);
      if (manifest) {
        appStore.getState().setAvailableUpdate(manifest);
        setCheck({ kind: "idle" });
        openUpdateDialog();
      } else {
        setCheck({ kind: "up-to-date" }, UP_TO_DATE_MS);
      }
    } catch (error) {
      setCheck({ kind: "error", message: errorText(error, "Check failed") }, CHECK_ERROR_MS);
    }
  };

  const checking = check.kind === "checking";
  return (
    <Card title="About" aria-label="About">
      <p className="about-version">{version === "" ? "Tessaro " : `Tessaro v${version}`}</p>
      <div className="about-actions">
        <Button
          disabled={checking}
          icon={
            checking ? (
              <Loader2 size={16} className="spinner" aria-hidden="true" />
            ) : (
              <RefreshCw size={16} aria-hidden="true" />
            )
          }
          onClick={() => void runCheck()}
        >
          Check for Updates
        </Button>
        {check.kind === "idle" && availableUpdate && (
          <Button
            variant="primary"
            icon={<Download size={16} aria-hidden="true" />}
            onClick={openUpdateDialog}
          >
            Install v{availableUpdate.version}
          </Button>
        )}
        {check.kind === "up-to-date" && (
          <span className="text-success" role="status">
            You&apos;re up to date
          </span>
        )}
        {check.kind === "error" && (
          <span className="text-error" role="alert">
            {check.message}
          </span>
        )}
      </div>
      <LogActions />
      {check.kind === "idle" && updateCheckFailure !== null && (
        <p className="text-muted about-note">
          The last automatic update check didn&apos;t get through: {asSentence(updateCheckFailure)}{" "}
          You&apos;re still on v{version}. Press Check for Updates to try again. If it keeps
          failing, Tessaro won&apos;t tell you about new versions.
        </p>
      )}
    </Card>
  );
}
