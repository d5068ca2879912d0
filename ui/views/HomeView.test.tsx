// @vitest-environment jsdom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetTransport, setTransport } from "../bridge";
import type { Project } from "../model/types";
import { appStore, initialState } from "../store";
import { FakeCore } from "../testing/fakeCore";
import { narrative, project, transcript } from "../testing/sampleProject";
import { HomeView } from "./HomeView";

// Many clicks in a simulated page: slow on a busy machine, not a hang.
vi.setConfig({ testTimeout: 30000 });

let core: FakeCore;

function onDisk(p: Project): Project {
  core.files.set(p.filePath, JSON.stringify(p));
  core.registry.push(p.filePath);
  return p;
}

function row(name: string): HTMLElement {
  return screen.getByRole("button", { name: new RegExp(`^${name}`) }).closest("li")!;
}

beforeEach(() => {
  core = new FakeCore();
  core.handlers.set("get_api_key_status", () => ({
    anthropic: false,
    assemblyai: true,
    google: false,
    openai: false,
  }));
  setTransport(core);
  appStore.setState(initialState());
});

afterEach(() => {
  cleanup();
  resetTransport();
});

describe("HomeView", () => {
  it("lists the projects on disk, newest first, with counts and the description's first line", async () => {
    onDisk(
      project({
        name: "Older",
        filePath: "/home/u/a/Older.tessaro",
        updatedAt: "2026-01-01T00:00:00.000Z",
        transcripts: [transcript()],
        context: { ...project().context, description: "" },
      }),
    );
    onDisk(
      project({
        name: "Newer",
        filePath: "/home/u/b/Newer.tessaro",
        updatedAt: "2026-03-01T00:00:00.000Z",
        transcripts: [transcript(), transcript()],
        narratives: [narrative()],
        context: { ...project().context, description: "A flood.\nSecond line" },
      }),
    );
    render(<HomeView />);
    const list = await screen.findByRole("list");
    const rows = within(list).getAllByRole("listitem");
    expect(
      rows.map((r) => within(r).getByRole("button", { name: /^(Older|Newer)/ }).textContent),
    ).toEqual(["Newer2 transcripts · 1 versionA flood.", "Older1 transcript"]);
    expect(screen.getByRole("heading", { name: "Recent Projects" })).toBeTruthy();
    await waitFor(() => expect(appStore.getState().apiKeyStatus.assemblyai).toBe(true));
  });

  it("keeps the open project's unsaved changes when the list is read again from disk", async () => {
    const other = onDisk(project({ id: "o", name: "Other", filePath: "/home/u/o/Other.tessaro" }));
    const open = onDisk(project({ id: "c", name: "Saved", filePath: "/home/u/c/Open.tessaro" }));
    appStore.setState({
      projects: [other, { ...open, name: "Not yet saved" }],
      currentProjectId: "c",
      isDirty: true,
    });
    render(<HomeView />);
    expect(await screen.findByRole("button", { name: /^Not yet saved/ })).toBeTruthy();
    expect(appStore.getState().currentProject()?.name).toBe("Not yet saved");

    // Once written, the file is the truth again.
    cleanup();
    appStore.setState({ isDirty: false });
    render(<HomeView />);
    expect(await screen.findByRole("button", { name: /^Saved/ })).toBeTruthy();
  });

  it("says so when there is no project", async () => {
    render(<HomeView />);
    expect(await screen.findByText("No projects yet. Create one to get started.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Delete All" })).toBeNull();
  });

  it("deletes selected, single and all projects behind the confirm dialog", async () => {
    const user = userEvent.setup();
    for (const name of ["A", "B", "C"])
      onDisk(project({ name, filePath: `/home/u/${name}.tessaro` }));
    render(<HomeView />);
    await screen.findByRole("list");
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();

    await user.click(screen.getByRole("checkbox", { name: "Select A" }));
    await user.click(screen.getByRole("checkbox", { name: "Select B" }));
    expect(screen.getByRole("button", { name: "Delete Selected (2)" })).toBeTruthy();

    // A row's own button: its dialog, and the selection shrinks by that row.
    await user.click(within(row("A")).getByRole("button", { name: "Delete A" }));
    const one = screen.getByRole("dialog", { name: 'Delete "A"?' });
    expect(one.textContent).toContain(
      "This cannot be undone. The project file will be permanently deleted.",
    );
    await user.click(within(one).getByRole("button", { name: "Delete" }));
    expect(screen.getByRole("button", { name: "Delete Selected (1)" })).toBeTruthy();
    await waitFor(() => expect(core.files.has("/home/u/A.tessaro")).toBe(false));
    expect(core.registry).not.toContain("/home/u/A.tessaro");

    // Cancel changes nothing.
    await user.click(screen.getByRole("button", { name: "Delete Selected (1)" }));
    const selected = screen.getByRole("dialog", { name: "Delete 1 project?" });
    expect(selected.textContent).toContain(
      "This cannot be undone. The project files will be permanently deleted.",
    );
    await user.click(within(selected).getByRole("button", { name: "Cancel" }));
    expect(appStore.getState().projects.map((p) => p.name)).toEqual(["B", "C"]);

    await user.click(screen.getByRole("button", { name: "Delete Selected (1)" }));
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(appStore.getState().projects.map((p) => p.name)).toEqual(["C"]);
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();

    await user.click(await screen.findByRole("button", { name: "Delete All" }));
    const all = screen.getByRole("dialog", { name: "Delete all 1 projects?" });
    expect(all.textContent).toContain(
      "This cannot be undone. All project files will be permanently deleted.",
    );
    await user.click(within(all).getByRole("button", { name: "Delete" }));
    expect(appStore.getState().projects).toEqual([]);
    await waitFor(() => expect(core.registry).toEqual([]));
    expect(screen.getByText("No projects yet. Create one to get started.")).toBeTruthy();
  });

  it("opens a project into the view its mode and content call for", async () => {
    const user = userEvent.setup();
    const p = onDisk(
      project({
        name: "Lake",
        filePath: "/home/u/Lake.tessaro",
        projectMode: "selects",
        transcripts: [transcript()],
      }),
    );
    render(<HomeView />);
    await user.click(await screen.findByRole("button", { name: /^Lake/ }));
    expect(appStore.getState().currentProjectId).toBe(p.id);
    expect(appStore.getState().currentView).toBe("soundbites");
  });

  it("opens a row with a click outside its controls, not with its check box", async () => {
    const user = userEvent.setup();
    onDisk(project({ name: "Lake", filePath: "/home/u/Lake.tessaro", projectMode: "ai-cut" }));
    render(<HomeView />);
    await screen.findByRole("list");
    await user.click(screen.getByRole("checkbox", { name: "Select Lake" }));
    expect(appStore.getState().currentView).toBe("home");
    await user.click(row("Lake").querySelector("time")!);
    expect(appStore.getState().currentView).toBe("transcripts");
  });

  it("registers the files picked in Open Project and lists each once", async () => {
    const user = userEvent.setup();
    const river = project({ name: "River", filePath: "/home/u/River.tessaro" });
    core.files.set(river.filePath, JSON.stringify(river));
    const answers: unknown[] = [[river.filePath], river.filePath, null];
    core.handlers.set("pick_open", () => answers.shift());
    render(<HomeView />);
    await screen.findByText("No projects yet. Create one to get started.");

    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await screen.findByRole("button", { name: /^River/ });
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await waitFor(() => expect(core.callsOf("pick_open")).toHaveLength(3));
    expect(core.callsOf("pick_open")[0]!.args).toEqual({
      opts: { multiple: true, filters: [{ name: "Tessaro Project", extensions: ["tessaro"] }] },
    });
    expect(core.registry).toEqual([river.filePath]);
    expect(screen.getAllByRole("button", { name: /^River/ })).toHaveLength(1);
    expect(appStore.getState().currentProjectId).toBeNull();
  });

  it("shows a failed file dialog as an alert", async () => {
    const user = userEvent.setup();
    core.handlers.set("pick_open", () => {
      throw new Error("The file dialog closed unexpectedly");
    });
    render(<HomeView />);
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    const alert = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(alert.textContent).toContain("The file dialog closed unexpectedly");
  });
});
