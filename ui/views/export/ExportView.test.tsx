// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Project } from "../../model/types";
import { appStore } from "../../store";
import { failWith } from "../../testing/fakeCore";
import { renderView, setupViewTests } from "../../testing/renderView";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../../testing/sampleProject";
import { ExportView } from "./ExportView";

const kit = setupViewTests();

function open(p: Project, keys = false): Project {
  appStore.setState({
    projects: [p],
    currentProjectId: p.id,
    currentView: "export",
    apiKeyStatus: { anthropic: keys, google: false, openai: false, assemblyai: false },
  });
  return p;
}

const current = () => appStore.getState().currentProject() as Project;

function withVersions(): Project {
  const model = (label: string, createdAt: string) =>
    soundbiteVersion("t1", { label, createdAt, isSegmentBased: false });
  return project({
    name: "River",
    transcripts: [
      transcript({
        id: "t1",
        soundbiteVersions: [
          soundbiteVersion("t1"),
          model("AI (first)", "2026-02-01T10:00:00.000Z"),
          model("AI (second)", "2026-03-01T10:00:00.000Z"),
        ],
        activeSoundbiteVersionIndex: 2,
      }),
      transcript({
        id: "t2",
        soundbiteVersions: [soundbiteVersion("t2", { soundbites: [soundbite("t2")] })],
      }),
    ],
    narratives: [narrative({ feedback: "first" }), narrative({ feedback: "second" })],
    currentNarrativeIndex: 1,
  });
}

describe("ExportView", () => {
  it("offers only a way on when there is nothing to export", async () => {
    open(project({ projectMode: "selects", transcripts: [transcript()] }));
    const { user } = renderView(<ExportView />);
    expect(screen.getByText("Nothing to export yet.")).toBeTruthy();
    expect(screen.queryByText("Download Everything")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Go to Selects" }));
    expect(appStore.getState().currentView).toBe("soundbites");
  });

  it("changes the project with the AI version picker, but not with the narrative picker", async () => {
    open(withVersions());
    const { user } = renderView(<ExportView />);
    const aiPicker = screen.getByRole("combobox", { name: "AI Version:" });
    expect(
      within(aiPicker)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([
      expect.stringMatching(/^AI \(second\) — /),
      expect.stringMatching(/^AI \(first\) — /),
    ]);
    await user.selectOptions(aiPicker, "1");
    expect(current().transcripts.map((t) => t.activeSoundbiteVersionIndex)).toEqual([1, 1]);

    const versionPicker = screen.getByRole("combobox", { name: "Version:" });
    expect((versionPicker as HTMLSelectElement).value).toBe("1");
    await user.selectOptions(versionPicker, "0");
    expect(current().currentNarrativeIndex).toBe(1);
  });

  it("shows a failed theme generation above the button and stores nothing", async () => {
    open(
      project({
        transcripts: [transcript({ soundbiteVersions: [soundbiteVersion("x")] })],
      }),
      true,
    );
    kit.core.handle("ai_generate", failWith("Anthropic error (500 Internal Server Error): boom"));
    const { user } = renderView(<ExportView />);
    await user.click(screen.getByRole("button", { name: "Generate Themes" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Theme generation failed: Anthropic error (500 Internal Server Error): boom",
    );
    expect(current().themeVersions).toBeUndefined();
    await waitFor(() => expect(appStore.getState().statusMessage).toBe(""));
  });

  it("asks for a key before themes can be made", () => {
    open(project({ transcripts: [transcript({ soundbiteVersions: [soundbiteVersion("x")] })] }));
    renderView(<ExportView />);
    expect(
      (screen.getByRole("button", { name: "Generate Themes" }) as HTMLButtonElement).disabled,
    ).toBe(true);
    expect(screen.getByText("AI API key required.")).toBeTruthy();
  });

  it("shows the Export failed alert for a refused write and lists nothing", async () => {
    open(
      project({
        name: "River",
        exportFolder: "/out",
        narratives: [narrative()],
        currentNarrativeIndex: 0,
      }),
    );
    kit.core.handle("pick_save", () => "/out/River - Rough Cut.edl");
    kit.core.handle("write_text_file", failWith("Disk full"));
    const { user } = renderView(<ExportView />);
    await user.click(screen.getByRole("button", { name: "Export EDL" }));
    const alert = await screen.findByRole("alertdialog");
    expect(within(alert).getByRole("heading").textContent).toBe("Export failed");
    expect(alert.textContent).toContain("Could not write to /out/River - Rough Cut.edl.Disk full");
    expect(within(alert).getByText("/out/River - Rough Cut.edl").className).toBe("mono");
    expect(screen.queryByText("Exported Successfully")).toBeNull();
  });
});

describe("timeline settings", () => {
  it("stores rates, sizes typed afresh and presets, and shows them in the header", async () => {
    open(project({ narratives: [narrative()], currentNarrativeIndex: 0 }));
    const { user } = renderView(<ExportView />);
    const toggle = screen.getByRole("button", { name: /Timeline Settings/ });
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    await user.click(toggle);
    await user.click(screen.getByRole("button", { name: "23.976" }));
    const width = screen.getByRole("spinbutton", { name: "Width" });
    await user.clear(width);
    await user.type(width, "1280");
    await user.tab();
    expect(current().settings).toMatchObject({
      frameRate: 23.976,
      resolution: { width: 1280, height: 1080 },
    });
    await user.click(screen.getByRole("button", { name: "4K" }));
    await user.click(screen.getByRole("checkbox", { name: /Offline Clips/ }));
    await user.click(screen.getByRole("checkbox", { name: /Multi-track Export/ }));
    expect(current().settings).toEqual({
      frameRate: 23.976,
      resolution: { width: 3840, height: 2160 },
      multiTrackExport: false,
    });
    expect(toggle.textContent).toContain("23.976 fps · 3840×2160 · Offline");
    expect(screen.getByText(/Right-click offline clips → Link Media/)).toBeTruthy();

    // Source timecode in documents is on until it is turned off.
    const sourceTimecode = screen.getByRole("checkbox", { name: /Source timecode in documents/ });
    expect((sourceTimecode as HTMLInputElement).checked).toBe(true);
    await user.click(sourceTimecode);
    expect(current().settings.sourceTimecodeInDocuments).toBe(false);
    expect((sourceTimecode as HTMLInputElement).checked).toBe(false);
  });
});
