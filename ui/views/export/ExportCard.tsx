// One export of the view: what it writes, a detail line and its button.

import { Download, Loader2 } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../components";

export function ExportCard({
  title,
  description,
  detail,
  children,
}: {
  title: string;
  description: string;
  detail?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <section className="export-card" aria-label={title}>
      <div className="export-card-text">
        <h3>{title}</h3>
        <p className="text-secondary">{description}</p>
        {detail !== undefined && <p className="export-card-detail">{detail}</p>}
      </div>
      <div className="export-card-actions">{children}</div>
    </section>
  );
}

export function ExportButton({
  label,
  onClick,
  disabled = false,
  busyLabel,
}: {
  label: string;
  onClick(): void;
  disabled?: boolean;
  /** Shown with a spinner instead of the label while set. */
  busyLabel?: string;
}) {
  const busy = busyLabel !== undefined;
  return (
    <Button
      variant="primary"
      size="sm"
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      icon={
        busy ? (
          <Loader2 size={14} className="spinner" aria-hidden="true" />
        ) : (
          <Download size={14} aria-hidden="true" />
        )
      }
      onClick={onClick}
    >
      {busy ? busyLabel : label}
    </Button>
  );
}

/** A section of the view with its heading and an optional note after it. */
export function ExportSection({
  id,
  title,
  note,
  children,
}: {
  id: string;
  title: string;
  note?: string;
  children: ReactNode;
}) {
  return (
    <section className="export-section" aria-labelledby={id}>
      <h2 id={id} className="export-section-title">
        {title}
        {note !== undefined && <span className="text-secondary"> {note}</span>}
      </h2>
      {children}
    </section>
  );
}
