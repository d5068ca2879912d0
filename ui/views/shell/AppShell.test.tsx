// @vitest-environment jsdom
import { act, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { appStore } from "../../store";
import { renderView, setupViewTests } from "../../testing/renderView";
import { narrative, project, transcript } from "../../testing/sampleProject";
import { AppShell } from "./AppShell";

const scrolls: unknown[] = [];

const kit = setupViewTests({
  core: (core) =>
    core
      .handle("get_api_key_status", () => ({
        anthropic: true,
        assemblyai: false,
        google: false,
        openai: false,
      }))
      .handle("fetch_update_manifest", () => null),
});

beforeEach(() => {
  scrolls.length = 0;
  Element.prototype.scrollTo = function (options?: ScrollToOptions | number) {
    scrolls.push(options);
  } as typeof Element.prototype.scrollTo;
});

describe("shell", () => {
  it("offers a newer manifest in the header after the start-up check", async () => {
    kit.core.handle("fetch_update_manifest", () => ({
      version: "9.0.0",
      sha256: "b".repeat(64),
      url: "https://updates.example/t.dmg",
    }));
    appStore.getState().setUpdateCheckFailure("earlier");
    renderView(<AppShell />);
    expect(await screen.findByRole("button", { name: "Update available" })).toBeTruthy();
    expect(appStore.getState().updateCheckFailure).toBeNull();
  });

  it("lists the registered projects on the home view and refreshes the key status", async () => {
    const river = project({ name: "River", filePath: "/home/u/River.tessaro" });
    kit.core.files.set(river.filePath, JSON.stringify(river));
    kit.core.registry.push(river.filePath, "/home/u/gone.tessaro");
    renderView(<AppShell />);
    expect(await screen.findByRole("button", { name: /^River/ })).toBeTruthy();
    await waitFor(() => expect(appStore.getState().apiKeyStatus.anthropic).toBe(true));
    // The file that cannot be read leaves the recent list.
    expect(kit.core.registry).toEqual([river.filePath]);
  });

  it("reads the home list again on coming back before the other view's code has loaded", async () => {
    const river = project({ name: "River", filePath: "/home/u/River.tessaro" });
    kit.core.files.set(river.filePath, JSON.stringify(river));
    kit.core.registry.push(river.filePath);
    renderView(<AppShell />);
    expect(await screen.findByRole("button", { name: /^River/ })).toBeTruthy();
    kit.core.files.set(river.filePath, JSON.stringify({ ...river, name: "Delta" }));
    act(() => appStore.getState().setView("settings"));
    act(() => appStore.getState().setView("home"));
    expect(await screen.findByRole("button", { name: /^Delta/ })).toBeTruthy();
  });

  it("opens the update dialog from the header", async () => {
    kit.core.handle("fetch_update_manifest", () => ({
      version: "9.0.0",
      sha256: "b".repeat(64),
      url: "https://updates.example/t.dmg",
    }));
    const { user } = renderView(<AppShell />);
    await user.click(await screen.findByRole("button", { name: "Update available" }));
    expect(screen.getByRole("dialog", { name: "Update available — v9.0.0" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("navigates with the header and the step bar, scrolling the main area to the top", async () => {
    const p = project({
      name: "River",
      projectMode: "ai-cut",
      transcripts: [transcript()],
      narratives: [],
    });
    // The home view's list is read first, so that it does not replace the project opened below.
    kit.core.files.set(p.filePath, JSON.stringify(p));
    kit.core.registry.push(p.filePath);
    const { user } = renderView(<AppShell />);
    expect(await screen.findByRole("button", { name: /^River/ })).toBeTruthy();
    act(() => {
      appStore.getState().setProjects([p]);
      appStore.getState().setCurrentProject(p.id);
      appStore.getState().setView("transcripts");
    });
    expect(screen.getByText("River", { selector: ".header-project" })).toBeTruthy();
    const steps = screen.getByRole("navigation", { name: "Workflow steps" });
    const buttons = within(steps).getAllByRole("button");
    expect(buttons.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
      ["Transcripts", false],
      ["Create Narrative", false],
      ["Narrative", true],
      ["Export", true],
    ]);
    expect(buttons[0]!.getAttribute("aria-current")).toBe("step");
    const before = scrolls.length;
    // The view's code loads when it is first shown.
    expect(await screen.findByRole("heading", { name: "Transcripts" })).toBeTruthy();
    await user.click(within(steps).getByRole("button", { name: "Create Narrative" }));
    expect(appStore.getState().currentView).toBe("create-narrative");
    expect(scrolls.length).toBeGreaterThan(before);

    await user.click(screen.getByRole("button", { name: "Settings" }));
    expect(appStore.getState().currentView).toBe("settings");
    expect(screen.queryByRole("navigation", { name: "Workflow steps" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Tessaro" }));
    expect(appStore.getState().currentView).toBe("home");
    expect(screen.queryByText("River", { selector: ".header-project" })).toBeNull();
  });

  it("shows a save failure until dismissed", async () => {
    const { user } = renderView(<AppShell />);
    act(() => appStore.getState().setSaveError("Failed to write file: disk full"));
    const banner = screen.getByRole("alert");
    expect(banner.textContent).toBe(
      "Auto-save failed. Failed to write file: disk full Your changes are still in memory; the next change will retry the save.",
    );
    await user.click(screen.getByRole("button", { name: "Dismiss auto-save error" }));
    expect(appStore.getState().saveError).toBeNull();
  });

  it("saves the current project after a change", async () => {
    const p = project({
      filePath: "/home/u/River.tessaro",
      narratives: [narrative()],
      currentNarrativeIndex: 0,
    });
    renderView(<AppShell />);
    // The home view replaces the list with what is on disk; let it finish first.
    await screen.findByText("No projects yet. Create one to get started.");
    act(() => {
      appStore.getState().setProjects([p]);
      appStore.getState().setCurrentProject(p.id);
      appStore.getState().updateExportFolder("/exports");
    });
    await waitFor(() => expect(appStore.getState().isDirty).toBe(false));
    expect(JSON.parse(kit.core.files.get("/home/u/River.tessaro")!).exportFolder).toBe("/exports");
  });
});
