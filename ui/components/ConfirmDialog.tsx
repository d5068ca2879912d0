// The one modal of the application, for confirmations and for alerts.

import * as Dialog from "@radix-ui/react-dialog";
import { Loader2, X } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "./Button";

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: ReactNode;
  description?: ReactNode;
  confirmLabel?: string;
  variant?: "default" | "destructive";
  confirmIcon?: ReactNode;
  onConfirm?(): void;
  isAlert?: boolean;
  busy?: boolean;
  busyLabel?: string;
}

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  confirmLabel,
  variant = "default",
  confirmIcon,
  onConfirm,
  isAlert = false,
  busy = false,
  busyLabel = "Working...",
}: ConfirmDialogProps) {
  // While busy every way of closing is ignored: the work it started must finish first.
  const requestOpenChange = (next: boolean) => {
    if (busy && !next) return;
    onOpenChange(next);
  };
  const confirmVariant = variant === "destructive" ? "destructive" : "primary";

  return (
    <Dialog.Root open={open} onOpenChange={requestOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content
          className="dialog-content"
          role={isAlert ? "alertdialog" : "dialog"}
          {...(description === undefined ? { "aria-describedby": undefined } : {})}
        >
          <Dialog.Title className="dialog-title">{title}</Dialog.Title>
          {description !== undefined && (
            <Dialog.Description className="dialog-description" asChild>
              <div>{description}</div>
            </Dialog.Description>
          )}
          <div className="dialog-actions">
            {isAlert ? (
              <Button variant="primary" onClick={() => requestOpenChange(false)} disabled={busy}>
                {confirmLabel ?? "OK"}
              </Button>
            ) : (
              <>
                <Button onClick={() => requestOpenChange(false)} disabled={busy}>
                  Cancel
                </Button>
                <Button
                  variant={confirmVariant}
                  onClick={() => onConfirm?.()}
                  disabled={busy}
                  aria-busy={busy || undefined}
                  icon={
                    busy ? (
                      <Loader2 size={16} className="spinner" aria-hidden="true" />
                    ) : (
                      confirmIcon
                    )
                  }
                >
                  {busy ? busyLabel : (confirmLabel ?? "Confirm")}
                </Button>
              </>
            )}
          </div>
          {!busy && (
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
