// @vitest-environment jsdom
import { act, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { appStore } from "../../store";
import { renderView, setupViewTests } from "../../testing/renderView";
import { megabytes, percentOf } from "../../update/progress";
import { UpdateDialog } from "./UpdateDialog";

const manifest = {
  version: "1.3.0",
  sha256: "c".repeat(64),
  url: "https://updates.example/Tessaro_1.3.0.dmg",
  notes: "Faster saves.\nNew exports.",
};

let finishDownload: (result: { path?: string; error?: string }) => void;

function Harness() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <span data-testid="open">{String(open)}</span>
      <UpdateDialog open={open} onOpenChange={setOpen} />
    </>
  );
}

const kit = setupViewTests({
  state: () => ({ availableUpdate: manifest }),
  core: (core) =>
    core
      .handle(
        "download_verified_dmg",
        () =>
          new Promise((resolve, reject) => {
            finishDownload = ({ path, error }) =>
              error === undefined ? resolve(path!) : reject(new Error(error));
          }),
      )
      .handle("open_downloaded_update", () => null)
      .handle("get_update_handoff", () => ({ available: true })),
});

describe("progress text", () => {
  it.each([
    [0, 0, "0.0", 0],
    [1572864, 10485760, "1.5", 15],
    [10485760, 10485760, "10.0", 100],
    [5000, 0, "0.0", 0],
  ])("%d of %d bytes reads %s MB at %d%", (downloaded, total, mb, percent) => {
    expect(megabytes(downloaded)).toBe(mb);
    expect(percentOf({ downloaded, total })).toBe(percent);
  });
});

describe("UpdateDialog", () => {
  it("shows nothing without a manifest", () => {
    appStore.setState({ availableUpdate: null });
    renderView(<Harness />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("offers, downloads with progress, ignores closing meanwhile, then quits", async () => {
    const { user, emit } = renderView(<Harness />);
    const dialog = screen.getByRole("dialog", { name: "Update available — v1.3.0" });
    expect(within(dialog).getByText(/Faster saves\.\s+New exports\./)).toBeTruthy();

    await user.click(await within(dialog).findByRole("button", { name: "Install now" }));
    expect(await within(dialog).findByText("Downloading… preparing…")).toBeTruthy();
    expect(within(dialog).queryByRole("button", { name: "Close" })).toBeNull();
    expect(
      (within(dialog).getByRole("button", { name: "Downloading…" }) as HTMLButtonElement).disabled,
    ).toBe(true);

    emit("update://progress", { downloaded: 1572864, total: 10485760 });
    expect(within(dialog).getByText("Downloading… 1.5 / 10.0 MB (15%)")).toBeTruthy();
    expect(within(dialog).getByRole("progressbar").getAttribute("aria-valuenow")).toBe("15");
    expect(appStore.getState().updateProgress).toEqual({ downloaded: 1572864, total: 10485760 });

    await user.keyboard("{Escape}");
    expect(screen.getByTestId("open").textContent).toBe("true");
    expect(screen.getByRole("dialog")).toBeTruthy();

    act(() => finishDownload({ path: "/home/u/Downloads/Tessaro_1.3.0.dmg" }));
    const done = await screen.findByRole("dialog", { name: "Download complete" });
    expect(done.textContent).toContain(
      "The DMG has been downloaded and opened. Drag Tessaro to your Applications folder (replacing the existing copy), then relaunch the app.",
    );
    expect(kit.core.callsOf("open_downloaded_update")).toHaveLength(1);
    await user.click(within(done).getByRole("button", { name: "Quit and install" }));
    expect(kit.core.windowCloseRequests).toBe(1);
  });

  it("shows a failure, tries again, and resets when closed", async () => {
    const { user } = renderView(<Harness />);
    await user.click(await screen.findByRole("button", { name: "Install now" }));
    await waitFor(() => expect(kit.core.callsOf("download_verified_dmg")).toHaveLength(1));
    act(() =>
      finishDownload({
        error: "Integrity check failed: downloaded file hash did not match manifest",
      }),
    );
    const failed = await screen.findByRole("dialog", { name: "Update failed" });
    expect(within(failed).getByRole("alert").textContent).toBe(
      "Integrity check failed: downloaded file hash did not match manifest",
    );
    expect(appStore.getState().updateError).toBe(
      "Integrity check failed: downloaded file hash did not match manifest",
    );

    await user.click(within(failed).getByRole("button", { name: "Try again" }));
    expect(appStore.getState().updateError).toBeNull();
    await waitFor(() => expect(kit.core.callsOf("download_verified_dmg")).toHaveLength(2));
    act(() => finishDownload({ error: "" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Update failed");

    // The "Close" action comes before the corner button of the same name.
    await user.click(screen.getAllByRole("button", { name: "Close" })[0]!);
    expect(screen.getByTestId("open").textContent).toBe("false");
    expect(appStore.getState().updateError).toBeNull();
  });

  it("closes with Later and starts from the offer again", async () => {
    const { user } = renderView(<Harness />);
    await screen.findByRole("button", { name: "Install now" });
    await user.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.getByTestId("open").textContent).toBe("false");
    expect(kit.core.callsOf("download_verified_dmg")).toEqual([]);
  });

  it("where this build cannot install updates, says how it is updated and offers no download", async () => {
    const howTo = "This build of Tessaro can't install updates itself. Install it like this one.";
    kit.core.handle("get_update_handoff", () => ({ available: false, howToUpdate: howTo }));
    const { user } = renderView(<Harness />);
    const dialog = screen.getByRole("dialog", { name: "Update available — v1.3.0" });
    expect(await within(dialog).findByText(howTo)).toBeTruthy();
    expect(within(dialog).getByText(/Faster saves\.\s+New exports\./)).toBeTruthy();
    expect(within(dialog).queryByRole("button", { name: "Install now" })).toBeNull();
    expect(within(dialog).queryByRole("button", { name: "Later" })).toBeNull();
    await user.click(within(dialog).getAllByRole("button", { name: "Close" })[0]!);
    expect(screen.getByTestId("open").textContent).toBe("false");
    expect(kit.core.callsOf("download_verified_dmg")).toEqual([]);
  });

  it("reads the default text without notes", () => {
    appStore.setState({ availableUpdate: { ...manifest, notes: undefined } });
    renderView(<Harness />);
    expect(screen.getByText("A newer version of Tessaro is available.")).toBeTruthy();
  });
});
