// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";

afterEach(cleanup);

function Harness(props: Partial<ConfirmDialogProps> & { onClosed?: () => void }) {
  const [open, setOpen] = useState(true);
  return (
    <ConfirmDialog
      title="Delete 2 projects?"
      description="This cannot be undone."
      {...props}
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (!next) props.onClosed?.();
      }}
    />
  );
}

describe("ConfirmDialog", () => {
  it("confirms with the given label and cancels without calling onConfirm", async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    const onClosed = vi.fn();
    render(
      <Harness
        confirmLabel="Delete"
        variant="destructive"
        onConfirm={onConfirm}
        onClosed={onClosed}
      />,
    );
    expect(screen.getByRole("dialog", { name: "Delete 2 projects?" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClosed).toHaveBeenCalledTimes(1);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("labels the confirm button Confirm by default", () => {
    render(<Harness />);
    expect(screen.getByRole("button", { name: "Confirm" })).toBeTruthy();
  });

  it("as an alert offers one OK button that only closes", async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<Harness isAlert title="Restore failed" onConfirm={onConfirm} />);
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "OK" }));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("while busy ignores Escape, hides the close button and disables both buttons", async () => {
    const user = userEvent.setup();
    const onClosed = vi.fn();
    render(
      <Harness busy confirmLabel="Restore Backup" busyLabel="Restoring..." onClosed={onClosed} />,
    );
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    const confirm = screen.getByRole("button", { name: "Restoring..." }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    await user.keyboard("{Escape}");
    expect(onClosed).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("shows the busy label Working... by default and a close button when idle", () => {
    const { rerender } = render(
      <ConfirmDialog open onOpenChange={() => undefined} title="T" busy />,
    );
    expect(screen.getByRole("button", { name: "Working..." })).toBeTruthy();
    rerender(<ConfirmDialog open onOpenChange={() => undefined} title="T" />);
    expect(screen.getByRole("button", { name: "Close" })).toBeTruthy();
  });
});
