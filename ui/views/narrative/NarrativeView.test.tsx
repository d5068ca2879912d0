// @vitest-environment jsdom
import { act, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { smallProjectTranscripts } from "../../ai/testdata/smallProject";
import type { Clip, Narrative, Project, Section } from "../../model/types";
import { appStore } from "../../store";
import { refineNarrative } from "../../store/refineNarrative";
import { FakeModel, type ModelStep } from "../../testing/fakeModel";
import { renderView, setupViewTests } from "../../testing/renderView";
import { project as sampleProject } from "../../testing/sampleProject";
import { NarrativeView } from "./NarrativeView";

setupViewTests({ state: () => ({ currentView: "narrative" }) });

// jsdom lays nothing out; the view asks for "just into view" and that is what is checked.
const scrolls: { text: string | null; options: unknown }[] = [];
beforeEach(() => {
  scrolls.length = 0;
  Element.prototype.scrollIntoView = function (options?: boolean | ScrollIntoViewOptions) {
    scrolls.push({ text: this.textContent, options });
  };
});

let n = 0;
function clip(speakerName: string, start: number, end: number, extra: Partial<Clip> = {}): Clip {
  return {
    id: `clip-${++n}`,
    transcriptId: "t1",
    sourceFileName: `${speakerName.toLowerCase()}.mov`,
    speakerName,
    quoteText: `${speakerName} at ${start}`,
    startTime: start,
    endTime: end,
    rationale: "",
    durationSeconds: end - start,
    highlighted: false,
    ...extra,
  };
}

function section(title: string, clips: Clip[], extra: Partial<Section> = {}): Section {
  return {
    id: `sec-${title}`,
    title,
    description: `About ${title}`,
    editorialRationale: `Why ${title}`,
    clips,
    durationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
    ...extra,
  };
}

function cut(extra: Partial<Narrative> = {}): Narrative {
  const sections = [
    section("Childhood", [
      clip("Ana", 3661.5, 3670, { highlighted: true, rationale: "Sets the scene" }),
      clip("Ben", 10, 40),
    ]),
    section("Finding His Voice", [clip("Ana", 50, 60)], {
      narration: { text: "Years later, the river returned.", estimatedDurationSeconds: 6 },
    }),
    section("Home Again", [clip("Ben", 70, 71.5)]),
  ];
  return {
    id: `nar-${++n}`,
    createdAt: "2026-03-01T09:05:00.000Z",
    sections,
    totalDurationSeconds: sections.reduce((sum, s) => sum + s.durationSeconds, 0),
    editorialSummary: "Told in three movements.\nChildhood first.",
    themes: [{ name: "Belonging" }, { name: "Water" }],
    modelChoice: "sonnet",
    ...extra,
  };
}

function open(overrides: Partial<Project> = {}): Project {
  const p = sampleProject({
    name: "River Film",
    projectMode: "ai-cut",
    narratives: [cut()],
    currentNarrativeIndex: 0,
    lastNarrativeConfig: { targetLengthSeconds: 60, modelChoice: "sonnet", enableNarration: false },
    ...overrides,
  });
  appStore.setState({ projects: [p], currentProjectId: p.id });
  return p;
}

const shown = () => {
  const p = appStore.getState().currentProject() as Project;
  return p.narratives[p.currentNarrativeIndex] as Narrative;
};
const titles = (narrative = shown()) => narrative.sections.map((s) => s.title);
const focusedItem = () => document.querySelector('[aria-current="true"]');

function withModel(steps: ModelStep[]): FakeModel {
  const model = new FakeModel(steps);
  appStore.setState({
    apiKeyStatus: { anthropic: true, assemblyai: false, google: false, openai: false },
    refineNarrative: (feedback, narrative) =>
      refineNarrative(
        appStore,
        { callModel: model.callModel, createBackup: async () => undefined },
        feedback,
        narrative,
      ),
  });
  return model;
}

describe("NarrativeView", () => {
  it.each([
    [{ text: "Later.", estimatedDurationSeconds: 75 }, "Suggested Narration ~1:15“Later.”"],
    [{ text: "Later." }, "Suggested Narration“Later.”"],
    [{ text: "Later.", estimatedDurationSeconds: null }, "Suggested Narration“Later.”"],
  ])("shows the narration %j with its duration only when it has one", (narration, text) => {
    const sections = [
      section("Only", [clip("Ana", 1, 5)], { narration: narration as Section["narration"] }),
    ];
    open({ narratives: [cut({ sections })] });
    renderView(<NarrativeView />);
    expect(screen.getByText("Suggested Narration").parentElement?.textContent).toBe(text);
  });

  it("shows the approach, themes, speaker balance and every section and clip as the editor reads them", () => {
    open();
    renderView(<NarrativeView />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("River Film");
    expect(document.querySelector(".target-line")?.textContent).toBe(
      "Target: 1:00 · Generated: 50sUnder target by 10s",
    );
    expect(screen.getByText(/Told in three movements/).textContent).toBe(
      "Told in three movements.\nChildhood first.",
    );
    expect(screen.getAllByText(/^(Belonging|Water)$/).map((e) => e.textContent)).toEqual([
      "Belonging",
      "Water",
    ]);
    const balance = screen.getByRole("heading", { name: "Speaker Balance" }).parentElement!;
    expect([...balance.querySelectorAll("li")].map((li) => li.textContent)).toEqual([
      "Ana19s (37%)",
      "Ben32s (63%)",
    ]);
    expect(screen.getByText("↑↓ navigate · Enter expand/collapse · Alt+↑↓ reorder")).toBeTruthy();

    const first = screen.getByRole("button", { name: "Drag to reorder section 1" }).closest("li")!;
    expect(within(first).getByRole("button", { expanded: true }).textContent).toBe(
      "01Childhood39s",
    );
    const row = screen.getByRole("button", { name: "Drag to reorder clip 1.1" }).closest("li")!;
    // The sample transcripts carry no word timing, so the quote check says so.
    expect(row.textContent).toBe(
      "1.1Anaana.movNo timing“Ana at 3661.5”01:01:01:12 → 01:01:10:009s→ Sets the scene",
    );
    expect(within(row).getByRole("img", { name: "Highlighted clip" })).toBeTruthy();
    expect(screen.getAllByRole("img", { name: "Highlighted clip" })).toHaveLength(1);
    expect(screen.getByText("Suggested Narration").parentElement?.textContent).toBe(
      "Suggested Narration ~6s“Years later, the river returned.”",
    );
    expect(
      screen
        .getAllByRole("button", { name: /^Drag to reorder clip/ })
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual([
      "Drag to reorder clip 1.1",
      "Drag to reorder clip 1.2",
      "Drag to reorder clip 2.1",
      "Drag to reorder clip 3.1",
    ]);
    // No reserve material, nothing to undo, one version: none of their controls.
    expect(screen.queryByText("Reserve Material")).toBeNull();
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(
      screen.getAllByRole("button", { name: /Back|Export|Selects/ }).map((b) => b.textContent),
    ).toEqual(["Back", "Export"]);
  });

  it("toggles a section's rationale and folds sections", async () => {
    open();
    const { user } = renderView(<NarrativeView />);
    await user.click(screen.getAllByRole("button", { name: "Show editorial rationale" })[1]!);
    expect(screen.getByText("Why Finding His Voice")).toBeTruthy();
    expect(screen.getAllByRole("button", { name: "Show editorial rationale" })).toHaveLength(2);
    await user.click(screen.getByRole("button", { name: "Hide editorial rationale" }));
    expect(screen.queryByText("Why Finding His Voice")).toBeNull();
    await user.click(screen.getByRole("button", { name: /01Childhood/ }));
    expect(screen.queryByText("Ana at 10")).toBeNull();
    expect(screen.queryByRole("button", { name: "Drag to reorder clip 1.1" })).toBeNull();
  });

  it("renumbers the clips of moved sections, their play buttons included", async () => {
    open();
    const { user } = renderView(<NarrativeView />);
    await user.keyboard("{ArrowDown}{Alt>}{ArrowDown}{/Alt}");
    expect(titles()).toEqual(["Finding His Voice", "Childhood", "Home Again"]);
    const rows = [...document.querySelectorAll(".clip-row")];
    expect(rows.map((row) => row.textContent)).toEqual([
      "1.1Anaana.movNo timing“Ana at 50”00:00:50:00 → 00:01:00:0010s",
      "2.1Anaana.movNo timing“Ana at 3661.5”01:01:01:12 → 01:01:10:009s→ Sets the scene",
      "2.2Benben.movNo timing“Ben at 10”00:00:10:00 → 00:00:40:0030s",
      "3.1Benben.movNo timing“Ben at 70”00:01:10:00 → 00:01:11:122s",
    ]);
    expect(
      screen
        .getAllByRole("button", { name: /^Play clip/ })
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual(["Play clip 1.1", "Play clip 2.1", "Play clip 2.2", "Play clip 3.1"]);
  });

  it("moves the focus with the arrows, reorders with Alt and folds with Enter", async () => {
    open({ lastNarrativeConfig: undefined });
    const { user } = renderView(<NarrativeView />);
    expect(document.querySelector(".target-line")?.textContent).toBe(
      "Target: Auto · Generated: 50s",
    );
    await user.keyboard("{ArrowDown}");
    expect(focusedItem()?.textContent).toContain("Childhood");
    expect(scrolls).toEqual([
      {
        text: expect.stringContaining("01Childhood"),
        options: { block: "nearest", inline: "nearest" },
      },
    ]);
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(focusedItem()?.textContent).toContain("Ben at 10");
    // The last clip of its section stays where it is, and nothing is recorded for Undo.
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(shown().sections[0]?.clips.map((c) => c.speakerName)).toEqual(["Ana", "Ben"]);
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
    await user.keyboard("{Alt>}{ArrowUp}{/Alt}");
    expect(shown().sections[0]?.clips.map((c) => c.speakerName)).toEqual(["Ben", "Ana"]);
    expect(focusedItem()?.textContent).toContain("1.1Ben");

    // To the first section, then down twice, keeping the focus on it.
    await user.keyboard("{ArrowUp}{Alt>}{ArrowDown}{ArrowDown}{/Alt}");
    expect(titles()).toEqual(["Finding His Voice", "Home Again", "Childhood"]);
    expect(focusedItem()?.textContent).toContain("03Childhood");
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(titles()).toEqual(["Finding His Voice", "Home Again", "Childhood"]);

    // Undo steps back one move at a time.
    await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(titles()).toEqual(["Finding His Voice", "Childhood", "Home Again"]);

    // Enter folds the focused section; its clips leave the keyboard order.
    (document.activeElement as HTMLElement).blur();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("button", { name: /02Childhood/ }).getAttribute("aria-expanded")).toBe(
      "false",
    );
    await user.keyboard("{ArrowDown}");
    expect(focusedItem()?.textContent).toContain("03Home Again");
  });

  it("moves an item with Alt and an arrow from wherever in it the focus is, and reads the move", async () => {
    open({ lastNarrativeConfig: undefined });
    const { user } = renderView(<NarrativeView />);
    // Tab lands on the first clip's handle with no arrow pressed before.
    act(() => screen.getByRole("button", { name: "Drag to reorder clip 1.1" }).focus());
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(shown().sections[0]?.clips.map((c) => c.speakerName)).toEqual(["Ben", "Ana"]);
    const region = document.querySelector(".reorder-status");
    expect(region?.getAttribute("aria-live")).toBe("polite");
    expect(region?.textContent).toMatch(/^Moved clip 1\.1 “.+” to position 2 of 2 in Childhood\.$/);
    // The handle keeps the focus, so the next move starts from it too.
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Drag to reorder clip 1.2");
    act(() => screen.getByRole("button", { name: "Drag to reorder section 1" }).focus());
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(titles()).toEqual(["Finding His Voice", "Childhood", "Home Again"]);
    expect(region?.textContent).toBe("Moved section 1 “Childhood” to position 2 of 3.");
    // A control of the open section's body moves the section too.
    const body = screen.getAllByRole("button", { name: "Show editorial rationale" })[1];
    act(() => body?.focus());
    await user.keyboard("{Alt>}{ArrowUp}{/Alt}");
    expect(titles()).toEqual(["Childhood", "Finding His Voice", "Home Again"]);
    expect(region?.textContent).toBe("Moved section 2 “Childhood” to position 1 of 3.");
  });

  it("leaves the keys to a text area", async () => {
    open();
    const { user } = renderView(<NarrativeView />);
    await user.keyboard("{ArrowDown}");
    await user.click(screen.getByRole("textbox"));
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}{ArrowDown}");
    expect(titles()).toEqual(["Childhood", "Finding His Voice", "Home Again"]);
    expect(focusedItem()?.textContent).toContain("Childhood");
  });

  it("inserts reserve material at its place or at the end, with the warning when nothing matches", async () => {
    const reserveClip = {
      transcriptId: "t1",
      sourceFileName: "cleo.mov",
      speakerName: "Cleo",
      quoteText: "We stayed.",
      startTime: 80,
      endTime: 84,
      durationSeconds: 4,
      whyCut: "Repeats the ending",
      suggestedPlacement: "After: The Flood",
    };
    open({
      narratives: [
        cut({
          reserveSections: [
            {
              title: "The Neighbours",
              description: "How they helped.",
              whyCut: "Slows the middle.",
              suggestedPlacement: "After: Finding His Voice — this section deepens the theme",
              clips: [reserveClip],
            },
          ],
          reserveClips: [reserveClip, { ...reserveClip, speakerName: "Dov" }],
        }),
      ],
    });
    const { user } = renderView(<NarrativeView />);
    await user.click(screen.getByRole("button", { name: /Reserve Material/ }));
    expect(screen.getByRole("button", { name: /Reserve Material/ }).textContent).toBe(
      "Reserve Material1 section, 2 clips",
    );
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Sections (1)");
    expect(
      screen.getByText("→ After: Finding His Voice — this section deepens the theme"),
    ).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Add at position" }));
    expect(titles()).toEqual(["Childhood", "Finding His Voice", "The Neighbours", "Home Again"]);
    expect(shown().totalDurationSeconds).toBe(54);
    expect(
      screen.getByRole("button", { name: /03The Neighbours/ }).getAttribute("aria-expanded"),
    ).toBe("true");
    expect(screen.getByText("No reserve sections")).toBeTruthy();

    await user.click(screen.getByRole("tab", { name: "Clips (2)" }));
    await user.click(screen.getAllByRole("button", { name: "Add at position" })[0]!);
    const warning = () => document.querySelector(".reserve-warning");
    expect(warning()?.textContent).toBe(
      "Couldn't find suggested position — added clip to end. dismiss",
    );
    expect(shown().sections[3]?.clips.map((c) => c.speakerName)).toEqual(["Ben", "Cleo"]);
    await user.click(screen.getByRole("button", { name: "Add to end" }));
    expect(warning()).toBeNull();
    expect(shown().sections[3]?.clips.map((c) => c.speakerName)).toEqual(["Ben", "Cleo", "Dov"]);
    expect(shown().reserveClips).toBeUndefined();

    for (let i = 0; i < 3; i++) await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(titles()).toEqual(["Childhood", "Finding His Voice", "Home Again"]);
    expect(shown().reserveSections).toHaveLength(1);
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
  });

  it("writes a snapshot back only into the version it was taken from", async () => {
    open({
      narratives: [cut({ modelChoice: "gpt" }), cut({ feedback: "Shorter" })],
      currentNarrativeIndex: 0,
      lastNarrativeConfig: undefined,
      transcripts: smallProjectTranscripts,
    });
    const model = withModel([{ totalSeconds: 10 }]);
    const { user } = renderView(<NarrativeView />);
    const versions = () => {
      const p = appStore.getState().currentProject() as Project;
      return p.narratives.map((v) => titles(v).join(", "));
    };
    const undo = () => screen.queryByRole("button", { name: "Undo" });
    const picker = screen.getByRole("combobox", { name: "Narrative version" });
    expect(
      [...picker.querySelectorAll("option")].map((o) => o.textContent?.split(" · ")[0]),
    ).toEqual(["v1", "v2"]);
    expect(picker.querySelectorAll("option")[1]?.textContent).toMatch(
      /^v2 · Claude Sonnet 4\.6 · .+ · "Shorter\.\.\."$/,
    );
    // The box's tooltip is the shown version's whole label.
    expect(picker.title).toBe(picker.querySelectorAll("option")[0]?.textContent);
    expect(picker.title).toMatch(/^v1 · GPT.* · .+$/);
    const ORIGINAL = "Childhood, Finding His Voice, Home Again";
    const MOVED = "Finding His Voice, Childhood, Home Again";

    await user.keyboard("{ArrowDown}{Alt>}{ArrowDown}{/Alt}");
    expect(versions()).toEqual([MOVED, ORIGINAL]);

    // On v2 there is nothing to undo; its own change is undone there, v1 keeps its move.
    await user.selectOptions(picker, "1");
    expect(picker.title).toMatch(/^v2 · Claude Sonnet 4\.6 · .+ · "Shorter\.\.\."$/);
    // Keys stay the choice list's while it has the focus.
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(undo()).toBeNull();
    picker.blur();
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(versions()).toEqual([MOVED, MOVED]);
    await user.click(undo()!);
    expect(versions()).toEqual([MOVED, ORIGINAL]);
    expect(undo()).toBeNull();

    // A revision of v2 becomes the current v3, which starts with no history of its own.
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    await user.type(screen.getByRole("textbox"), "Open on the river");
    await user.click(screen.getByRole("button", { name: "Send refinement feedback" }));
    await screen.findByText(/^v3 · Claude Sonnet 4\.6 · .+ · "Open on the river\.\.\."$/);
    expect(model.requests).toHaveLength(1);
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("");
    expect(undo()).toBeNull();
    const [, , v3] = versions();

    // Back on v1 and v2, each finds its own history and Undo writes into it alone.
    await user.selectOptions(screen.getByRole("combobox"), "0");
    await user.click(undo()!);
    expect(versions()).toEqual([ORIGINAL, MOVED, v3]);
    expect(undo()).toBeNull();
    await user.selectOptions(screen.getByRole("combobox"), "1");
    await user.click(undo()!);
    expect(versions()).toEqual([ORIGINAL, ORIGINAL, v3]);
  });

  it("keeps the feedback after a failed revision and sends it again from Try again", async () => {
    open({
      transcripts: smallProjectTranscripts,
      projectMode: "both",
      lastNarrativeConfig: undefined,
    });
    const model = withModel([
      { error: "Anthropic error (529 Overloaded): busy" },
      { totalSeconds: 10 },
    ]);
    const { user } = renderView(<NarrativeView />);
    expect(
      screen.getAllByRole("button", { name: /Back|Export|Selects/ }).map((b) => b.textContent),
    ).toEqual(["Back", "Skip to Export", "Continue to Selects"]);
    await user.type(screen.getByRole("textbox"), "Cut the factory section");
    await user.click(screen.getByRole("button", { name: "Send refinement feedback" }));
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(
      "Generation FailedAnthropic error (529 Overloaded): busyTry again",
    );
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe(
      "Cut the factory section",
    );
    await user.click(screen.getByRole("button", { name: "Try again" }));
    await screen.findByText(/"Cut the factory section\.\.\."$/);
    expect(model.requests).toHaveLength(2);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the refining panel while a revision runs", () => {
    open();
    appStore.setState({ isGenerating: true });
    renderView(<NarrativeView />);
    expect(screen.getByText("Refining Narrative")).toBeTruthy();
    expect(screen.getByText("Revising the documentary based on your feedback...")).toBeTruthy();
    expect(screen.queryByText("Editorial Approach")).toBeNull();
  });

  it("goes to the create view when the project has no narrative", () => {
    open({ narratives: [], currentNarrativeIndex: -1 });
    renderView(<NarrativeView />);
    expect(appStore.getState().currentView).toBe("create-narrative");
  });

  it("shows only the header, target line and Back when no version is current", () => {
    open({ narratives: [cut(), cut()], currentNarrativeIndex: -1 });
    renderView(<NarrativeView />);
    expect(appStore.getState().currentView).toBe("narrative");
    expect(screen.queryByText("Editorial Approach")).toBeNull();
    expect(document.querySelector(".target-line")?.textContent).toBe("Target: 1:00");
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Back"]);
    act(() => appStore.getState().setCurrentNarrative(1));
    expect(screen.getByText("Editorial Approach")).toBeTruthy();
  });
});
