// The export view's alerts: one failed file, a failure without a file, and the summary of the
// files "Download Everything" could not write.

import { ConfirmDialog } from "../../components";
import { failureSummary } from "../../export";
import type { ExportAlert } from "../../export/effects/exportFiles";

function content(alert: ExportAlert) {
  switch (alert.kind) {
    case "write":
      return {
        title: "Export failed",
        description: (
          <>
            Could not write to <span className="mono">{alert.path}</span>.
            <br />
            {alert.message}
          </>
        ),
      };
    case "message":
      return { title: alert.title, description: alert.message };
    case "summary": {
      const summary = failureSummary(alert.written, alert.failures);
      return {
        title: summary.title,
        description: (
          <>
            <p>{summary.intro}</p>
            <ul className="failure-list">
              {summary.lines.map((line, index) => (
                <li key={index} className="mono">
                  {line}
                </li>
              ))}
            </ul>
            <p className="text-secondary">{summary.hint}</p>
          </>
        ),
      };
    }
  }
}

export function AlertDialog({ alert, onClose }: { alert: ExportAlert | null; onClose(): void }) {
  const shown = alert && content(alert);
  return (
    <ConfirmDialog
      open={alert !== null}
      onOpenChange={(open) => !open && onClose()}
      title={shown?.title ?? ""}
      description={shown?.description}
      isAlert
    />
  );
}
