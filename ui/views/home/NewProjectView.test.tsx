// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { renderView, setupViewTests } from "../../testing/renderView";
import { NewProjectView } from "./NewProjectView";

const kit = setupViewTests({ state: () => ({ currentView: "project-setup" }) });

describe("NewProjectView", () => {
  it("creates, registers and writes the project on Enter, then shows its transcripts", async () => {
    kit.core.handle("pick_save", () => "/home/u/Films/River.tessaro");
    const { user } = renderView(<NewProjectView />);
    const name = screen.getByRole("textbox", { name: "Project Name" });
    expect(document.activeElement).toBe(name);
    expect(name.getAttribute("placeholder")).toBe("The River Documentary");

    const modes = screen.getByRole("radiogroup", { name: "Workflow mode" });
    expect(modes).toBeTruthy();
    expect((screen.getByRole("radio", { name: "AI Cut" }) as HTMLInputElement).checked).toBe(true);
    await user.click(screen.getByRole("radio", { name: "Both" }));

    await user.type(name, "  River  {Enter}");
    await waitFor(() => expect(appStore.getState().currentView).toBe("transcripts"));
    expect(kit.core.callsOf("pick_save")[0]!.args).toEqual({
      opts: {
        defaultPath: "River.tessaro",
        filters: [{ name: "Tessaro Project", extensions: ["tessaro"] }],
      },
    });
    const created = appStore.getState().currentProject()!;
    expect(created).toMatchObject({
      name: "River",
      projectMode: "both",
      filePath: "/home/u/Films/River.tessaro",
      exportFolder: "/home/u/Films",
    });
    expect(kit.core.registry).toEqual(["/home/u/Films/River.tessaro"]);
    expect(JSON.parse(kit.core.files.get("/home/u/Films/River.tessaro")!)).toMatchObject({
      id: created.id,
      name: "River",
    });
  });

  it("creates on Enter from a focused mode card, with the mode the arrows chose", async () => {
    kit.core.handle("pick_save", () => "/home/u/Films/Lake.tessaro");
    const { user } = renderView(<NewProjectView />);
    // Without a name Enter on a card does nothing.
    await user.click(screen.getByRole("radio", { name: "AI Cut" }));
    await user.keyboard("{Enter}");
    expect(kit.core.callsOf("pick_save")).toEqual([]);

    await user.type(screen.getByRole("textbox", { name: "Project Name" }), "Lake");
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole("radio", { name: "AI Cut" }));
    await user.keyboard("{ArrowRight}{Enter}");
    await waitFor(() => expect(appStore.getState().currentView).toBe("transcripts"));
    expect(appStore.getState().currentProject()).toMatchObject({
      name: "Lake",
      projectMode: "selects",
    });
  });

  it("keeps Create Project disabled for a blank name and stays on a cancelled dialog", async () => {
    kit.core.handle("pick_save", () => null);
    const { user } = renderView(<NewProjectView />);
    const create = screen.getByRole("button", { name: "Create Project" }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    await user.type(screen.getByRole("textbox", { name: "Project Name" }), "   {Enter}");
    expect(kit.core.callsOf("pick_save")).toEqual([]);

    await user.type(screen.getByRole("textbox", { name: "Project Name" }), "Lake");
    expect(create.disabled).toBe(false);
    await user.click(create);
    await waitFor(() => expect(kit.core.callsOf("pick_save")).toHaveLength(1));
    expect(appStore.getState().projects).toEqual([]);
    expect(appStore.getState().currentView).toBe("project-setup");

    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(appStore.getState().currentView).toBe("home");
  });

  it("stays without a message when the file cannot be written, keeping the project current", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    kit.core.handle("pick_save", () => "/home/u/Lake.tessaro");
    kit.core.failures.set("/home/u/Lake.tessaro", "Failed to write file: disk full");
    const { user } = renderView(<NewProjectView />);
    await user.type(screen.getByRole("textbox", { name: "Project Name" }), "Lake{Enter}");
    await waitFor(() => expect(kit.core.callsOf("write_text_file")).toHaveLength(1));
    expect(appStore.getState().currentView).toBe("project-setup");
    expect(appStore.getState().currentProject()?.name).toBe("Lake");
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
