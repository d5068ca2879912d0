// @vitest-environment jsdom
import { screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Clip, Narrative, Project } from "../../model/types";
import { appStore } from "../../store";
import { renderView, setupViewTests } from "../../testing/renderView";
import { project as sampleProject, transcript, spoken } from "../../testing/sampleProject";
import { NarrativeView } from "./NarrativeView";

setupViewTests({ state: () => ({ currentView: "narrative" }) });
// jsdom lays nothing out.
Element.prototype.scrollIntoView = () => undefined;

const words = [
  ...spoken("The water came overnight and took the bridge.", 10),
  ...spoken("We lost forty-two houses that spring.", 20),
  ...spoken("Nobody from the council ever came to the harbour.", 50),
];
const river = transcript({ id: "t-river", words, sourceFileName: "river.mp4" });

function clip(id: string, quoteText: string, startTime: number, endTime: number): Clip {
  return {
    id,
    transcriptId: "t-river",
    sourceFileName: "river.mp4",
    speakerName: "Ana",
    quoteText,
    startTime,
    endTime,
    rationale: "",
    durationSeconds: endTime - startTime,
    highlighted: false,
  };
}

// One quote as said, one a number form away, one timed 40 s early, one said nowhere.
const clips = [
  clip("c-flood", "The water came overnight and took the bridge.", 10, 13.9),
  clip("c-houses", "We lost 42 houses that spring.", 20, 22.9),
  clip("c-harbour", "Nobody from the council ever came to the harbour.", 10, 13.9),
  clip("c-made-up", "The mayor apologised to every family.", 30, 33),
];

function open(): Project {
  const sections = [
    { id: "s1", title: "Flood", description: "", editorialRationale: "", clips: clips.slice(0, 2) },
    { id: "s2", title: "After", description: "", editorialRationale: "", clips: clips.slice(2) },
  ].map((s) => ({ ...s, durationSeconds: s.clips.reduce((sum, c) => sum + c.durationSeconds, 0) }));
  const cut: Narrative = {
    id: "n1",
    createdAt: "2026-03-01T09:05:00.000Z",
    sections,
    totalDurationSeconds: sections.reduce((sum, s) => sum + s.durationSeconds, 0),
    editorialSummary: "Two movements.",
    themes: [],
    modelChoice: "sonnet",
  };
  const p = sampleProject({
    name: "River Film",
    projectMode: "ai-cut",
    transcripts: [river],
    narratives: [cut],
    currentNarrativeIndex: 0,
  });
  appStore.setState({ projects: [p], currentProjectId: p.id });
  return p;
}

const shown = () => {
  const p = appStore.getState().currentProject() as Project;
  return p.narratives[p.currentNarrativeIndex] as Narrative;
};
const rowOf = (label: string) =>
  screen.getByRole("button", { name: `Drag to reorder clip ${label}` }).closest("li")!;
const timesOf = (id: string) => {
  const c = shown()
    .sections.flatMap((s) => s.clips)
    .find((x) => x.id === id)!;
  return [c.startTime, c.endTime, Math.round(c.durationSeconds * 1000) / 1000];
};

describe("quote checks in the narrative view", () => {
  it("shows each clip's status, the summary, and the transcript's words of a differing quote", async () => {
    open();
    const { user } = renderView(<NarrativeView />);
    expect(document.querySelector(".quote-summary")?.textContent).toBe(
      "2 of 4 quotes differ from the transcript",
    );
    expect(
      within(rowOf("1.1")).getByRole("img", { name: "Quote matches the transcript" }),
    ).toBeTruthy();
    expect(
      within(rowOf("1.2")).getByRole("button", {
        name: "Quote is close to the transcript. Show the transcript's words",
      }),
    ).toBeTruthy();
    // The harbour line is said at 50 s; the one said nowhere offers no fix.
    expect(
      within(rowOf("2.1")).getByRole("button", { name: "Fix timing: move to 00:00:50 – 00:00:54" }),
    ).toBeTruthy();
    expect(within(rowOf("2.2")).queryByRole("button", { name: /^Fix timing/ })).toBeNull();

    await user.click(
      within(rowOf("2.1")).getByRole("button", {
        name: "Quote differs from the transcript. Show the transcript's words",
      }),
    );
    const detail = within(rowOf("2.1")).getByRole("note");
    expect(detail.querySelector(".quote-detail-text")?.textContent).toBe(
      "The water came overnight and took the bridge.",
    );
    expect(detail.querySelector(".quote-detail-found")?.textContent).toBe(
      "Said at 00:00:50 – 00:00:54",
    );
  });

  it("fixes one clip's timing as one undo step and keeps its quote", async () => {
    open();
    const before = shown();
    const { user } = renderView(<NarrativeView />);
    await user.click(within(rowOf("2.1")).getByRole("button", { name: /^Fix timing/ }));

    expect(timesOf("c-harbour")).toEqual([50, 54.4, 4.4]);
    const after = shown();
    expect(after.sections[1]!.clips[0]!.quoteText).toBe(
      "Nobody from the council ever came to the harbour.",
    );
    expect(after.sections[1]!.durationSeconds).toBeCloseTo(4.4 + 3);
    expect(after.totalDurationSeconds).toBeCloseTo(3.9 + 2.9 + 4.4 + 3);
    expect(appStore.getState().isDirty).toBe(true);
    expect(document.querySelector(".quote-summary")?.textContent).toBe(
      "1 of 4 quotes differ from the transcript",
    );
    expect(
      within(rowOf("2.1")).getByRole("img", { name: "Quote matches the transcript" }),
    ).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(shown()).toEqual(before);
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
  });

  it("fixes every clip that can be fixed at once, as one undo step", async () => {
    open();
    const before = shown();
    const { user } = renderView(<NarrativeView />);
    await user.click(screen.getByRole("button", { name: /^Fix all/ }));

    expect(timesOf("c-harbour")).toEqual([50, 54.4, 4.4]);
    expect(timesOf("c-made-up")).toEqual([30, 33, 3]);
    expect(timesOf("c-flood")).toEqual([10, 13.9, 3.9]);
    expect(screen.queryByRole("button", { name: /^Fix all/ })).toBeNull();

    await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(shown()).toEqual(before);
  });

  it("plays the focused clip with Space and leaves Space on a button to the button", async () => {
    open();
    const { user } = renderView(<NarrativeView />);
    const panel = () => document.querySelector<HTMLElement>(".player-panel")!;
    expect(panel().hidden).toBe(true);

    await user.click(rowOf("1.2").querySelector(".clip-quote")!);
    await user.keyboard(" ");
    expect(panel().hidden).toBe(false);
    expect(panel().querySelector(".player-title")?.textContent).toBe(
      "We lost 42 houses that spring.",
    );
    // The panel shows the playing position, then the clip's range.
    expect(panel().querySelector(".player-times")?.textContent).toMatch(/ · 00:00:20 – 00:00:22$/);

    // Space on a section's own header folds it, and plays nothing else.
    screen.getByRole("button", { name: /Flood/ }).focus();
    await user.keyboard(" ");
    expect(screen.getByRole("button", { name: /Flood/ }).getAttribute("aria-expanded")).toBe(
      "false",
    );
    expect(panel().querySelector(".player-title")?.textContent).toBe(
      "We lost 42 houses that spring.",
    );
  });
});
