// @vitest-environment jsdom
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Project } from "../../model/types";
import { appStore } from "../../store";
import { failWith } from "../../testing/fakeCore";
import { renderView, setupViewTests } from "../../testing/renderView";
import { narrative, project, transcript } from "../../testing/sampleProject";
import { HomeView } from "./HomeView";

const kit = setupViewTests({
  core: (core) =>
    core.handle("get_api_key_status", () => ({
      anthropic: false,
      assemblyai: true,
      google: false,
      openai: false,
    })),
});

function onDisk(p: Project): Project {
  kit.core.files.set(p.filePath, JSON.stringify(p));
  kit.core.registry.push(p.filePath);
  return p;
}

/** The names of the listed rows, in order. */
function listedNames(): string[] {
  return [...document.querySelectorAll(".project-row .project-name")].map((n) => n.textContent!);
}

function row(name: string): HTMLElement {
  return screen.getByRole("button", { name: new RegExp(`^${name}`) }).closest("li")!;
}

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
    renderView(<HomeView />);
    const list = await screen.findByRole("list");
    const rows = within(list).getAllByRole("listitem");
    expect(
      rows.map((r) => within(r).getByRole("button", { name: /^(Older|Newer)/ }).textContent),
    ).toEqual(["Newer2 transcripts · 1 versionA flood.", "Older1 transcript"]);
    expect(screen.getByRole("heading", { name: "Recent Projects" })).toBeTruthy();
    await waitFor(() => expect(appStore.getState().apiKeyStatus.assemblyai).toBe(true));
  });

  it("marks the projects kept on this machine, and only those", async () => {
    const settings = project().settings;
    onDisk(
      project({
        name: "Kept",
        filePath: "/home/u/a/Kept.tessaro",
        settings: { ...settings, localOnly: true },
      }),
    );
    onDisk(
      project({
        name: "Off",
        filePath: "/home/u/a/Off.tessaro",
        settings: { ...settings, localOnly: false },
      }),
    );
    onDisk(project({ name: "Older", filePath: "/home/u/a/Older.tessaro" }));
    renderView(<HomeView />);
    await screen.findByRole("list");
    const marked = (name: string) => within(row(name)).queryByText("On this machine") !== null;
    expect([marked("Kept"), marked("Off"), marked("Older")]).toEqual([true, false, false]);
  });

  it("keeps the open project's unsaved changes when the list is read again from disk", async () => {
    const other = onDisk(project({ id: "o", name: "Other", filePath: "/home/u/o/Other.tessaro" }));
    const open = onDisk(project({ id: "c", name: "Saved", filePath: "/home/u/c/Open.tessaro" }));
    appStore.setState({
      projects: [other, { ...open, name: "Not yet saved" }],
      currentProjectId: "c",
      isDirty: true,
    });
    renderView(<HomeView />);
    expect(await screen.findByRole("button", { name: /^Not yet saved/ })).toBeTruthy();
    expect(appStore.getState().currentProject()?.name).toBe("Not yet saved");

    // Once written, the file is the truth again.
    cleanup();
    appStore.setState({ isDirty: false });
    renderView(<HomeView />);
    expect(await screen.findByRole("button", { name: /^Saved/ })).toBeTruthy();
  });

  it("says so when there is no project", async () => {
    renderView(<HomeView />);
    expect(await screen.findByText("No projects yet. Create one to get started.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Delete All" })).toBeNull();
  });

  it("deletes selected, single and all projects behind the confirm dialog", async () => {
    for (const name of ["A", "B", "C"])
      onDisk(project({ name, filePath: `/home/u/${name}.tessaro` }));
    const { user } = renderView(<HomeView />);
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
    await waitFor(() => expect(kit.core.files.has("/home/u/A.tessaro")).toBe(false));
    expect(kit.core.registry).not.toContain("/home/u/A.tessaro");

    // Cancel changes nothing.
    await user.click(screen.getByRole("button", { name: "Delete Selected (1)" }));
    const selected = screen.getByRole("dialog", { name: "Delete 1 project?" });
    expect(selected.textContent).toContain(
      "This cannot be undone. The project files will be permanently deleted.",
    );
    await user.click(within(selected).getByRole("button", { name: "Cancel" }));
    expect(listedNames()).toEqual(["B", "C"]);

    await user.click(screen.getByRole("button", { name: "Delete Selected (1)" }));
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(listedNames()).toEqual(["C"]);
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();

    await user.click(await screen.findByRole("button", { name: "Delete All" }));
    const all = screen.getByRole("dialog", { name: "Delete all 1 projects?" });
    expect(all.textContent).toContain(
      "This cannot be undone. All project files will be permanently deleted.",
    );
    await user.click(within(all).getByRole("button", { name: "Delete" }));
    expect(listedNames()).toEqual([]);
    await waitFor(() => expect(kit.core.registry).toEqual([]));
    expect(screen.getByText("No projects yet. Create one to get started.")).toBeTruthy();
  });

  it("takes a project off the list and keeps its file, without a dialog", async () => {
    const [a] = ["A", "B"].map((name) =>
      onDisk(project({ name, filePath: `/home/u/${name}.tessaro` })),
    );
    // A is the project opened last.
    appStore.setState({ projects: [a!], currentProjectId: a!.id });
    const { user } = renderView(<HomeView />);
    await screen.findByRole("list");
    await user.click(screen.getByRole("checkbox", { name: "Select A" }));

    await user.click(within(row("A")).getByRole("button", { name: "Remove from list: A" }));
    await waitFor(() => expect(listedNames()).toEqual(["B"]));
    expect(appStore.getState().projects).toEqual([]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(kit.core.registry).toEqual(["/home/u/B.tessaro"]);
    expect(kit.core.files.has("/home/u/A.tessaro")).toBe(true);
    expect(appStore.getState().currentProjectId).toBeNull();
    // Its selection went with it.
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();

    // A refusal of the list keeps the row and says why.
    kit.core.handle("registry_remove", failWith("Failed to write file: disk full"));
    await user.click(within(row("B")).getByRole("button", { name: "Remove from list: B" }));
    const failure = await screen.findByRole("alertdialog", { name: "Remove from list failed" });
    expect(failure.textContent).toContain("Failed to write file: disk full");
    expect(listedNames()).toEqual(["B"]);
  });

  it("opens a project into the view its mode and content call for", async () => {
    const p = onDisk(
      project({
        name: "Lake",
        filePath: "/home/u/Lake.tessaro",
        projectMode: "selects",
        transcripts: [transcript()],
      }),
    );
    const { user } = renderView(<HomeView />);
    await user.click(await screen.findByRole("button", { name: /^Lake/ }));
    expect(appStore.getState().currentProjectId).toBe(p.id);
    expect(appStore.getState().currentView).toBe("soundbites");
  });

  it("opens the project as its file holds it now, and says why when it no longer can", async () => {
    const lake = onDisk(project({ name: "Lake", filePath: "/home/u/Lake.tessaro" }));
    const { user } = renderView(<HomeView />);
    await screen.findByRole("list");
    // Changed by another program after the list was shown.
    const changed = { ...lake, name: "Lake, edited", transcripts: [transcript()] };
    kit.core.files.set(lake.filePath, JSON.stringify(changed));
    await user.click(screen.getByRole("button", { name: /^Lake/ }));
    await waitFor(() => expect(appStore.getState().currentView).toBe("create-narrative"));
    expect(appStore.getState().currentProject()).toEqual(changed);
    expect(kit.core.callsOf("read_text_file").map((c) => c.args.path)).toEqual([lake.filePath]);

    cleanup();
    appStore.setState({ currentView: "home", currentProjectId: null, projects: [] });
    renderView(<HomeView />);
    await screen.findByRole("button", { name: /^Lake, edited/ });
    kit.core.files.set(lake.filePath, "{ no longer a project");
    await user.click(screen.getByRole("button", { name: /^Lake, edited/ }));
    const alert = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(alert.textContent).toMatch(/JSON/);
    expect(appStore.getState().currentView).toBe("home");
    expect(appStore.getState().currentProjectId).toBeNull();
  });

  it("opens a row with a click outside its controls, not with its check box", async () => {
    onDisk(project({ name: "Lake", filePath: "/home/u/Lake.tessaro", projectMode: "ai-cut" }));
    const { user } = renderView(<HomeView />);
    await screen.findByRole("list");
    await user.click(screen.getByRole("checkbox", { name: "Select Lake" }));
    expect(appStore.getState().currentView).toBe("home");
    await user.click(row("Lake").querySelector("time")!);
    expect(appStore.getState().currentView).toBe("transcripts");
  });

  it("registers the files picked in Open Project and lists each once", async () => {
    const river = project({ name: "River", filePath: "/home/u/River.tessaro" });
    kit.core.files.set(river.filePath, JSON.stringify(river));
    kit.core.answerInTurn(
      "pick_open",
      () => [river.filePath],
      () => river.filePath,
      () => null,
    );
    const { user } = renderView(<HomeView />);
    await screen.findByText("No projects yet. Create one to get started.");

    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await screen.findByRole("button", { name: /^River/ });
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    await waitFor(() => expect(kit.core.callsOf("pick_open")).toHaveLength(3));
    expect(kit.core.callsOf("pick_open")[0]!.args).toEqual({
      opts: { multiple: true, filters: [{ name: "Tessaro Project", extensions: ["tessaro"] }] },
    });
    expect(kit.core.registry).toEqual([river.filePath]);
    expect(screen.getAllByRole("button", { name: /^River/ })).toHaveLength(1);
    expect(appStore.getState().currentProjectId).toBeNull();
  });

  it("keeps a project it cannot read for now, dimmed with the reason and without opening", async () => {
    const TOO_LARGE =
      "Refusing to read 2100 MB: the limit is 2048 MB. If this is a real project file, something has gone wrong with it.";
    onDisk(project({ name: "Here", filePath: "/home/u/Here.tessaro" }));
    kit.core.failures.set("/home/u/Huge.tessaro", TOO_LARGE);
    kit.core.absentVolumes.add("/media/u/Drive");
    kit.core.registry.push(
      "/home/u/Huge.tessaro",
      "/media/u/Drive/Films/River.tessaro",
      "/home/u/Gone.tessaro",
    );
    const { user } = renderView(<HomeView />);
    const list = await screen.findByRole("list");
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(3));
    const huge = within(list).getByText("Huge").closest("li")!;
    const river = within(list).getByText("River").closest("li")!;
    expect(huge.textContent).toContain(TOO_LARGE);
    expect(river.textContent).toContain("Drive not connected");
    expect(river.getAttribute("aria-describedby")).toBeTruthy();
    for (const waiting of [huge, river]) {
      expect(within(waiting).queryByRole("button", { name: /^(Huge|River)/ })).toBeNull();
      await user.click(waiting);
    }
    expect(appStore.getState().currentView).toBe("home");
    expect(kit.core.registry).toEqual([
      "/home/u/Here.tessaro",
      "/home/u/Huge.tessaro",
      "/media/u/Drive/Films/River.tessaro",
    ]);

    await user.click(within(huge).getByRole("button", { name: "Remove Huge from the list" }));
    await waitFor(() => expect(within(list).queryByText("Huge")).toBeNull());
    expect(kit.core.registry).not.toContain("/home/u/Huge.tessaro");
    expect(kit.core.callsOf("delete_file")).toEqual([]);
  });

  it("says why a picked project file could not be opened instead of dropping it silently", async () => {
    const river = project({ name: "River", filePath: "/media/u/Drive/River.tessaro" });
    kit.core.files.set(river.filePath, JSON.stringify(river));
    kit.core.files.set("/home/u/Broken.tessaro", "{ not a project");
    kit.core.failures.set(river.filePath, "Access denied: path is outside the home directory");
    kit.core.answerInTurn(
      "pick_open",
      () => [river.filePath],
      () => [river.filePath, "/home/u/Broken.tessaro"],
    );
    const { user } = renderView(<HomeView />);
    await screen.findByText("No projects yet. Create one to get started.");

    await user.click(screen.getByRole("button", { name: "Open Project" }));
    const alert = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(alert.textContent).toContain("Access denied: path is outside the home directory");
    expect(kit.core.registry).toEqual([]);
    await user.keyboard("{Escape}");

    await user.click(screen.getByRole("button", { name: "Open Project" }));
    const both = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(both.textContent).toContain(
      "River.tessaro: Access denied: path is outside the home directory",
    );
    expect(both.textContent).toContain("Broken.tessaro: ");
  });

  it("shows why a file opened from outside did not open, until the alert is closed", async () => {
    appStore.getState().setHomeAlert("Not a Tessaro project file: notes.txt");
    const { user } = renderView(<HomeView />);
    const alert = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(alert.textContent).toContain("Not a Tessaro project file: notes.txt");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(appStore.getState().homeAlert).toBeNull();
  });

  it("shows a failed file dialog as an alert", async () => {
    kit.core.handle("pick_open", failWith("The file dialog closed unexpectedly"));
    const { user } = renderView(<HomeView />);
    await user.click(screen.getByRole("button", { name: "Open Project" }));
    const alert = await screen.findByRole("alertdialog", { name: "Open Project failed" });
    expect(alert.textContent).toContain("The file dialog closed unexpectedly");
  });
});
