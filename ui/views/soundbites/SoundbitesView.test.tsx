// @vitest-environment jsdom
import { act, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Project, Soundbite, SoundbiteVersion, Transcript } from "../../model/types";
import { appStore } from "../../store";
import { FakeModel, type ModelStep } from "../../testing/fakeModel";
import { renderView, setupViewTests } from "../../testing/renderView";
import { project, soundbite, soundbiteVersion, transcript } from "../../testing/sampleProject";
import { ROW_ESTIMATE_PX } from "../shared/model/rowWindow";
import { SoundbitesView } from "./SoundbitesView";

const kit = setupViewTests({
  state: () => ({
    currentView: "soundbites",
    apiKeyStatus: { anthropic: true, assemblyai: false, google: false, openai: false },
  }),
});

function open(p: Project) {
  appStore.setState({ projects: [p], currentProjectId: p.id });
}

const current = () => appStore.getState().currentProject() as Project;
const versionsOf = (index: number) => current().transcripts[index]?.soundbiteVersions ?? [];
const flags = (version: SoundbiteVersion | undefined) =>
  version?.soundbites.map((s) => [s.userSelected, s.aiSelected]);

function bite(tid: string, text: string, overrides: Partial<Soundbite> = {}): Soundbite {
  return soundbite(tid, { text, aiSelected: false, ...overrides });
}

/** A segment version and one model version per label, the last one active. */
function withRuns(t: Transcript, runs: { label: string; createdAt: string; bites: Soundbite[] }[]) {
  const segments = soundbiteVersion(t.id, {
    soundbites: [bite(t.id, `${t.sourceFileName} segment one`), bite(t.id, "segment two")],
  });
  const models = runs.map((run) =>
    soundbiteVersion(t.id, {
      label: run.label,
      createdAt: run.createdAt,
      isSegmentBased: false,
      modelChoice: "sonnet",
      soundbites: run.bites,
    }),
  );
  return {
    ...t,
    soundbiteVersions: [segments, ...models],
    activeSoundbiteVersionIndex: runs.length,
  };
}

const rows = () => screen.queryAllByRole("listitem").filter((li) => li.matches(".soundbite-row"));
const rowTexts = () => rows().map((row) => row.querySelector(".soundbite-text")?.textContent);
const focusedText = () =>
  rows()
    .find((row) => row.getAttribute("aria-current") === "true")
    ?.querySelector(".soundbite-text")?.textContent;

describe("SoundbitesView", () => {
  it("gives a transcript without versions its segments on the first visit only", () => {
    const plain = transcript({
      sourceFileName: "plain.mp4",
      speakers: [
        { id: "spk-1", label: "A", name: "Ana", role: "subject" },
        { id: "spk-2", label: "B", name: "Ivo", role: "interviewer" },
      ],
      segments: [
        {
          id: "g1",
          speakerId: "spk-1",
          text: "We left at dawn.",
          startTime: 2,
          endTime: 5.5,
          words: [],
        },
        { id: "g2", speakerId: "spk-2", text: "Why?", startTime: 6, endTime: 7, words: [] },
        {
          id: "g3",
          speakerId: "spk-1",
          text: "The river rose.",
          startTime: 8,
          endTime: 12,
          words: [],
        },
      ],
      soundbiteVersions: undefined as unknown as SoundbiteVersion[],
    });
    const analysed = withRuns(transcript({ sourceFileName: "done.mp4" }), [
      { label: "AI (Claude Sonnet 4.6)", createdAt: "2026-03-01T10:00:00.000Z", bites: [] },
    ]);
    open(project({ transcripts: [plain, analysed] }));

    const first = renderView(<SoundbitesView />);
    expect(versionsOf(0).map((v) => [v.label, v.isSegmentBased])).toEqual([
      ["Original Segments", true],
    ]);
    expect(current().transcripts[0]?.activeSoundbiteVersionIndex).toBe(0);
    expect(versionsOf(1)).toBe(analysed.soundbiteVersions);
    expect(rowTexts()).toEqual([
      "“We left at dawn.”",
      "“The river rose.”",
      "“done.mp4 segment one”",
      "“segment two”",
    ]);
    expect(rows()[0]?.textContent).toContain("2.0s — 5.5s");

    first.unmount();
    renderView(<SoundbitesView />);
    expect(versionsOf(0)).toHaveLength(1);
  });

  it("stars the segment version on Segments and the active version on AI Soundbites", async () => {
    const t = transcript({ sourceFileName: "a.mp4" });
    const run = [
      bite(t.id, "The water came at night.", { aiSelected: true, rationale: "Raw and vivid." }),
      bite(t.id, "We had cows.", { aiSelected: false }),
    ];
    open(
      project({
        transcripts: [
          withRuns(t, [
            { label: "AI (Claude Sonnet 4.6)", createdAt: "2026-03-01T10:00:00Z", bites: run },
          ]),
        ],
      }),
    );
    const { user } = renderView(<SoundbitesView />);

    // Segments: only the segment version changes, though the model's version is active.
    await user.click(within(rows()[0]!).getByRole("button", { name: "Star this clip" }));
    expect(flags(versionsOf(0)[0])).toEqual([
      [true, false],
      [false, false],
    ]);
    expect(flags(versionsOf(0)[1])).toEqual([
      [false, true],
      [false, false],
    ]);
    expect(within(rows()[0]!).getByRole("button", { name: "Unstar this clip" })).toBeTruthy();

    await user.click(screen.getByRole("tab", { name: /AI Soundbites/ }));
    expect(screen.getByRole("tab", { name: /AI Soundbites/ }).textContent).toContain("(generated)");
    const pick = rows()[0]!;
    expect(within(pick).getByText("AI Pick")).toBeTruthy();
    await user.click(within(pick).getByRole("button", { name: "Why AI picked this" }));
    expect(within(pick).getByText("Raw and vivid.")).toBeTruthy();
    await user.click(within(pick).getByRole("button", { name: "Hide" }));
    expect(within(pick).queryByText("Raw and vivid.")).toBeNull();

    // The model's pick becomes the editor's, then loses both flags.
    await user.click(within(pick).getByRole("button", { name: "Confirm as your pick" }));
    expect(flags(versionsOf(0)[1])).toEqual([
      [true, true],
      [false, false],
    ]);
    expect(within(rows()[0]!).queryByText("AI Pick")).toBeNull();
    await user.click(within(rows()[0]!).getByRole("button", { name: "Unstar this clip" }));
    expect(flags(versionsOf(0)[1])).toEqual([
      [false, false],
      [false, false],
    ]);
    expect(within(rows()[0]!).getByRole("button", { name: "Star this clip" })).toBeTruthy();
    // The segment version kept its star.
    expect(flags(versionsOf(0)[0])).toEqual([
      [true, false],
      [false, false],
    ]);
  });

  it("clears every star of every version of every transcript after confirming", async () => {
    const a = transcript({ sourceFileName: "a.mp4" });
    const b = transcript({ sourceFileName: "b.mp4" });
    const starredRun = (t: Transcript) => [
      bite(t.id, "one", { aiSelected: true, userSelected: true }),
      bite(t.id, "two", { aiSelected: true }),
    ];
    const older = { label: "AI (old)", createdAt: "2026-03-01T10:00:00Z" };
    const newer = { label: "AI (new)", createdAt: "2026-03-02T10:00:00Z" };
    const first = withRuns(a, [
      { ...older, bites: starredRun(a) },
      { ...newer, bites: [bite(a.id, "three")] },
    ]);
    first.soundbiteVersions[0]!.soundbites[1]!.userSelected = true;
    open(project({ transcripts: [first, withRuns(b, [{ ...newer, bites: starredRun(b) }])] }));
    const { user } = renderView(<SoundbitesView />);
    expect(screen.getByText(/soundbites · 1 starred ·/)).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Clear" }));
    const dialog = screen.getByRole("dialog", { name: "Clear all stars?" });
    expect(dialog.textContent).toContain(
      "This resets every AI and user selection across all transcripts. There's no undo.",
    );
    await user.click(within(dialog).getByRole("button", { name: "Clear all" }));

    const starred = current().transcripts.flatMap((t) =>
      t.soundbiteVersions.flatMap((v) =>
        v.soundbites.filter((s) => s.aiSelected || s.userSelected),
      ),
    );
    expect(starred).toEqual([]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.querySelector(".summary-line")?.textContent).toBe(
      "4 soundbites · 0 starred · 0s",
    );
    expect(screen.queryByRole("button", { name: "Clear" })).toBeNull();
  });

  it("lists the model runs newest first and switches every transcript to the chosen one", async () => {
    const runs = (t: Transcript) => [
      {
        label: "AI (first)",
        createdAt: "2026-03-01T10:00:00Z",
        bites: [bite(t.id, `${t.sourceFileName} first`)],
      },
      {
        label: "AI (second)",
        createdAt: "2026-03-02T10:00:00Z",
        bites: [bite(t.id, `${t.sourceFileName} second`)],
      },
    ];
    const a = transcript({ sourceFileName: "a.mp4" });
    const b = transcript({ sourceFileName: "b.mp4" });
    open(project({ transcripts: [withRuns(a, runs(a)), withRuns(b, runs(b))] }));
    const { user } = renderView(<SoundbitesView />);
    await user.click(screen.getByRole("tab", { name: /AI Soundbites/ }));
    expect(rowTexts()).toEqual(["“a.mp4 second”", "“b.mp4 second”"]);

    const choice = screen.getByRole("combobox", { name: "Active Version" }) as HTMLSelectElement;
    const options = within(choice).getAllByRole("option") as HTMLOptionElement[];
    expect(options.map((o) => [o.value, o.textContent?.split(" — ")[0]])).toEqual([
      ["2", "AI (second)"],
      ["1", "AI (first)"],
    ]);
    expect(choice.value).toBe("2");

    await user.selectOptions(choice, "1");
    expect(current().transcripts.map((t) => t.activeSoundbiteVersionIndex)).toEqual([1, 1]);
    expect(rowTexts()).toEqual(["“a.mp4 first”", "“b.mp4 first”"]);
    expect(choice.value).toBe("1");
  });

  it("moves the keyboard over the filtered rows of expanded transcripts and picks with P", async () => {
    const [a, b, c] = ["a.mp4", "b.mp4", "c.mp4"].map((name) =>
      transcript({ sourceFileName: name }),
    );
    const version = (t: Transcript, bites: Soundbite[]) =>
      ({ ...t, soundbiteVersions: [soundbiteVersion(t.id, { soundbites: bites })] }) as Transcript;
    open(
      project({
        transcripts: [
          version(a!, [bite(a!.id, "a1", { userSelected: true }), bite(a!.id, "a2")]),
          version(b!, [bite(b!.id, "b1")]),
          version(c!, [
            bite(c!.id, "c1", { userSelected: true }),
            bite(c!.id, "c2", { userSelected: true }),
          ]),
        ],
      }),
    );
    const { user } = renderView(<SoundbitesView />);
    await user.click(screen.getByRole("button", { name: "Mine (3)" }));
    expect(screen.queryByRole("button", { name: /b\.mp4/ })).toBeNull();
    expect(rowTexts()).toEqual(["“a1”", "“c1”", "“c2”"]);

    await user.keyboard("{ArrowDown}");
    expect(focusedText()).toBe("“a1”");
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(focusedText()).toBe("“c2”");
    await user.keyboard("{ArrowUp}");
    expect(focusedText()).toBe("“c1”");

    // Collapsing a transcript takes its rows out of the keyboard's order.
    await user.click(screen.getByRole("button", { name: /a\.mp4.*1 clip/ }));
    expect(rowTexts()).toEqual(["“c1”", "“c2”"]);
    await user.keyboard("{ArrowUp}{ArrowUp}");
    expect(focusedText()).toBe("“c1”");

    await user.keyboard("p");
    expect(current().transcripts[2]?.soundbiteVersions[0]?.soundbites[0]?.userSelected).toBe(false);
    expect(rowTexts()).toEqual(["“c2”"]);
    expect(screen.getByRole("button", { name: "Mine (2)" })).toBeTruthy();
  });

  it("draws a window of a long list, and every row the keyboard reaches with its place", async () => {
    const long = (name: string) => {
      const t = transcript({ sourceFileName: name });
      const bites = Array.from({ length: 150 }, (_, i) => bite(t.id, `${name} ${i + 1}`));
      return { ...t, soundbiteVersions: [soundbiteVersion(t.id, { soundbites: bites })] };
    };
    open(project({ transcripts: [long("a.mp4"), long("b.mp4")] }));
    const { user } = renderView(<SoundbitesView />);
    // The first rows at once, in order; the headers count every clip.
    expect(rows().length).toBeLessThan(300);
    expect(rowTexts()[0]).toBe("“a.mp4 1”");
    expect(screen.getByRole("button", { name: /b\.mp4.*150 clips/ })).toBeTruthy();
    const place = () => {
      const row = rows().find((r) => r.getAttribute("aria-current") === "true");
      return [row?.getAttribute("aria-posinset"), row?.getAttribute("aria-setsize")];
    };
    await user.keyboard("{ArrowDown>170/}");
    expect(focusedText()).toBe("“b.mp4 20”");
    expect(place()).toEqual(["20", "150"]);
    await user.keyboard("{End}");
    expect(focusedText()).toBe("“b.mp4 150”");
    expect(place()).toEqual(["150", "150"]);
    await user.keyboard("{Home}");
    expect(focusedText()).toBe("“a.mp4 1”");
    expect(place()).toEqual(["1", "150"]);
    // Never the whole list: the undrawn rows stand as spacers.
    expect(rows().length).toBeLessThan(300);
  });

  describe("scrolled in a laid-out list", () => {
    // A layout for the list: a 600 px view scrolled by `scrollTop`, drawn rows of their
    // interview's height (one short, one tall: neither is the estimate), spacers as styled.
    const VIEW = 600;
    let restore: (() => void) | undefined;
    afterEach(() => restore?.());

    function layOut(main: HTMLElement, heightOf: (row: HTMLElement) => number) {
      let scrollTop = 0;
      Object.defineProperty(main, "scrollTop", {
        configurable: true,
        get: () => scrollTop,
        // Never past the list's end, as a browser keeps it.
        set: (value: number) => {
          scrollTop = Math.max(0, Math.min(value, heights().reduce((a, h) => a + h, 0) - VIEW));
        },
      });
      const heightsOf = (element: HTMLElement) =>
        element.dataset.count ? parseFloat(element.style.height) : heightOf(element);
      const heights = () => [...main.querySelectorAll<HTMLElement>("[data-from]")].map(heightsOf);
      const box = (top: number, height: number) =>
        ({ top, height, bottom: top + height, left: 0, right: 800, width: 800 }) as DOMRect;
      const spy = vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (
        this: Element,
      ) {
        if (this === main) return box(0, VIEW);
        let top = -scrollTop;
        for (const element of main.querySelectorAll<HTMLElement>("[data-from]")) {
          const height = heightsOf(element);
          if (element === this) return box(top, height);
          top += height;
        }
        return box(0, 0);
      });
      restore = () => spy.mockRestore();
      return {
        scrollTo(value: number) {
          act(() => {
            main.scrollTop = value;
            main.dispatchEvent(new Event("scroll"));
          });
        },
        /** What the view shows: the drawn rows' texts, or "gap" for a spacer, top to bottom. */
        shown() {
          const seen: string[] = [];
          for (const element of main.querySelectorAll<HTMLElement>("[data-from]")) {
            const { top, bottom } = element.getBoundingClientRect();
            if (bottom <= 0 || top >= VIEW) continue;
            seen.push(
              element.dataset.count
                ? "gap"
                : (element.querySelector(".soundbite-text")?.textContent ?? ""),
            );
          }
          return seen;
        },
      };
    }

    // One act per frame, so that what a frame's callback changed is drawn before the next.
    const frames = async (n: number) => {
      for (let i = 0; i < n; i++) {
        await act(() => new Promise((r) => requestAnimationFrame(() => r(null))));
      }
    };

    it.each([
      ["short rows", 40, 40],
      ["tall rows", 300, 300],
      ["rows shorter and taller than the estimate", 30, 400],
    ])("shows drawn rows, never a gap, after a jump to the middle (%s)", async (_, a, b) => {
      const long = (name: string) => {
        const t = transcript({ sourceFileName: name });
        const bites = Array.from({ length: 1000 }, (_, i) => bite(t.id, `${name} ${i + 1}`));
        return { ...t, soundbiteVersions: [soundbiteVersion(t.id, { soundbites: bites })] };
      };
      open(project({ transcripts: [long("a.mp4"), long("b.mp4")] }));
      renderView(
        <main style={{ overflowY: "auto" }}>
          <SoundbitesView />
        </main>,
      );
      const main = document.querySelector("main") as HTMLElement;
      const layout = layOut(main, (row) =>
        row.querySelector(".soundbite-text")?.textContent?.startsWith("“a.mp4") ? a : b,
      );
      await frames(2);
      expect(layout.shown()[0]).toBe("“a.mp4 1”");
      expect(layout.shown()).not.toContain("gap");

      // Half-way down the scrollbar as first drawn.
      layout.scrollTo(1000 * ROW_ESTIMATE_PX);
      await frames(6);
      const settled = layout.shown();
      // The rows about half-way down the list, where the scrollbar's place stands for.
      const [, name, n] = /^“(\w)\.mp4 (\d+)”$/.exec(settled[0] ?? "") ?? [];
      const position = (name === "a" ? 0 : 1000) + Number(n) - 1;
      expect(position).toBeGreaterThan(800);
      expect(position).toBeLessThan(1200);
      // Settled: no further frames move it, and only a window of rows is drawn.
      await frames(6);
      expect(layout.shown()).toEqual(settled);
      expect(rows().length).toBeLessThan(200);

      // The end of the scrollbar shows the list's last rows.
      layout.scrollTo(Number.POSITIVE_INFINITY);
      await frames(6);
      expect(layout.shown()).not.toContain("gap");
      expect(rowTexts()).toContain("“b.mp4 1000”");
    });
  });

  it("shows a failed run's message, keeps the finished transcript's version, then switches tab on success", async () => {
    const names = ["a.mp4", "b.mp4"];
    open(
      project({
        projectMode: "selects",
        transcripts: names.map((name) =>
          transcript({
            sourceFileName: name,
            segments: [
              {
                id: `${name}-1`,
                speakerId: "spk-1",
                text: `${name} opens. It goes on.`,
                startTime: 0,
                endTime: 6,
                words: [],
              },
            ],
          }),
        ),
      }),
    );
    const steps: ModelStep[] = ["auto", "auto", { text: "no json here" }, "auto", "auto"];
    const model = new FakeModel(steps);
    // The second run waits at its first request until the editor has gone to the other tab.
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    kit.core.handle("ai_generate", async (args) => {
      if (model.requests.length === 3) await gate;
      return model.callModel("sonnet", args.system, args.userMessage, args.maxTokens);
    });
    const { user } = renderView(<SoundbitesView />);
    await user.click(screen.getByRole("tab", { name: "AI Soundbites" }));
    await user.click(screen.getByRole("checkbox", { name: /Also generate themes/ }));
    await user.click(screen.getByRole("button", { name: "Generate AI Soundbites" }));

    const failure = await screen.findByRole("alert");
    expect(within(failure).getByText("Analysis Failed")).toBeTruthy();
    expect(failure.textContent).toContain("Failed to parse soundbite response for b.mp4. ");
    expect(versionsOf(0).map((v) => v.label)).toEqual([
      "Original Segments",
      "AI (Claude Sonnet 4.6)",
    ]);
    expect(versionsOf(1).map((v) => v.label)).toEqual(["Original Segments"]);
    await user.click(within(failure).getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("alert")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Regenerate AI Soundbites" }));
    expect(screen.getByRole("button", { name: "Analyzing..." })).toHaveProperty("disabled", true);
    expect(screen.getByText("Analyzing Soundbites")).toBeTruthy();
    await user.click(screen.getByRole("tab", { name: "Segments" }));
    release();
    const aiTab = screen.getByRole("tab", { name: /AI Soundbites/ });
    await waitFor(() => expect(aiTab.getAttribute("aria-selected")).toBe("true"));
    await screen.findByRole("button", { name: "Regenerate AI Soundbites" });
    // The outline of the first run is reused: two soundbite requests only.
    expect(model.requests).toHaveLength(5);
    expect(versionsOf(1).map((v) => v.isSegmentBased)).toEqual([true, false]);
    expect(screen.getAllByText("AI Pick").length).toBeGreaterThan(0);
  });

  it("shows the current grouping's themes on each soundbite and filters to one theme", async () => {
    const [a, b] = ["a.mp4", "b.mp4"].map((name) => transcript({ sourceFileName: name }));
    const version = (t: Transcript, bites: Soundbite[]) =>
      ({ ...t, soundbiteVersions: [soundbiteVersion(t.id, { soundbites: bites })] }) as Transcript;
    const range = (t: Transcript | undefined, startTime: number, endTime: number) => ({
      transcriptId: t!.id,
      startTime,
      endTime,
    });
    const grouping = (label: string, themes: { name: string; segments: unknown[] }[]) => ({
      id: label,
      label,
      createdAt: "2026-03-01T10:00:00.000Z",
      modelChoice: "sonnet" as const,
      themes: themes as NonNullable<Project["themeVersions"]>[number]["themes"],
    });
    open(
      project({
        transcripts: [
          version(a!, [
            bite(a!.id, "a1", { startTime: 0, endTime: 10 }),
            bite(a!.id, "a2", { startTime: 10, endTime: 20 }),
            bite(a!.id, "a3", { startTime: 20, endTime: 30 }),
          ]),
          version(b!, [bite(b!.id, "b1", { startTime: 0, endTime: 10 })]),
        ],
        themeVersions: [
          grouping("older", [{ name: "Old", segments: [range(a, 0, 30)] }]),
          grouping("in use", [
            // Covers a1 whole and a2 past its middle; a3 only by a third (no chip).
            { name: "The Flood", segments: [range(a, 0, 16), range(b, 0, 10)] },
            { name: "Home", segments: [range(a, 8, 26)] },
            { name: "The Flood", segments: [range(a, 20, 30)] },
          ]),
        ],
        activeThemeVersionIndex: 1,
      }),
    );
    const { user } = renderView(<SoundbitesView />);
    const chips = () =>
      rows().map((row) => [...row.querySelectorAll(".theme-chip")].map((c) => c.textContent));
    expect(chips()).toEqual([
      ["The Flood"],
      ["The Flood", "Home"],
      ["Home", "The Flood"],
      ["The Flood"],
    ]);
    const filter = screen.getByRole("combobox", { name: "Theme" });
    expect([...filter.querySelectorAll("option")].map((o) => o.textContent)).toEqual([
      "All themes",
      "The Flood",
      "Home",
    ]);

    await user.selectOptions(filter, "Home");
    expect(rowTexts()).toEqual(["“a2”", "“a3”"]);
    expect(screen.queryByRole("button", { name: /b\.mp4/ })).toBeNull();
    // The keyboard moves over the theme's rows only.
    act(() => filter.blur());
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(focusedText()).toBe("“a3”");

    // Nothing starred in the theme: the view says so and how to add one.
    await user.click(screen.getByRole("button", { name: "Mine (0)" }));
    expect(rows()).toEqual([]);
    const note = () => document.querySelector(".empty-filter")?.textContent;
    expect(note()).toBe(
      "No clips starred by you in “Home” yet. Star a clip with its star button, or press P on a focused row, to add it here.",
    );
    await user.selectOptions(filter, "");
    expect(note()).toBe(
      "No clips starred by you yet. Star a clip with its star button, or press P on a focused row, to add it here.",
    );
    await user.click(screen.getByRole("button", { name: "All" }));
    expect(rows()).toHaveLength(4);
    expect(note()).toBeUndefined();
  });

  it("groups the project into themes on request and shows a failure's bare message", async () => {
    open(project({ transcripts: [transcript({ sourceFileName: "a.mp4" })] }));
    const model = new FakeModel(["auto", { error: "Anthropic error (529 Overloaded): busy" }]);
    kit.core.handle("ai_generate", (args) =>
      model.callModel("sonnet", args.system, args.userMessage, args.maxTokens),
    );
    const { user } = renderView(<SoundbitesView />);
    await user.click(screen.getByRole("tab", { name: "AI Soundbites" }));
    await user.click(screen.getByRole("button", { name: "Generate Themes" }));
    await waitFor(() => expect(current().themeVersions).toHaveLength(1));
    expect(model.requests[0]?.user).toContain("identify thematic categories");
    expect(current().themeVersions?.[0]?.label).toMatch(/^Claude Sonnet 4\.6 — /);
    await screen.findByRole("button", { name: "Generate Themes" });
    expect(appStore.getState()).toMatchObject({ isAnalyzing: false, statusMessage: "" });

    await user.click(screen.getByRole("button", { name: "Generate Themes" }));
    const failure = await screen.findByRole("alert");
    expect(failure.querySelector("p")?.textContent).toBe("Anthropic error (529 Overloaded): busy");
    expect(current().themeVersions).toHaveLength(1);
  });

  it.each([
    ["Min", "2", [3, 30]],
    ["Max", "90", [5, 60]],
    ["Min", "45", [30, 30]],
    ["Max", "1", [5, 5]],
  ] as const)("clamps a typed %s of %s to %j", async (field, typed, expected) => {
    open(project({ transcripts: [transcript()] }));
    const { user } = renderView(<SoundbitesView />);
    await user.click(screen.getByRole("tab", { name: "AI Soundbites" }));
    const input = screen.getByRole("spinbutton", { name: field });
    await user.clear(input);
    await user.type(input, typed);
    await user.tab();
    expect(
      ["Min", "Max"].map((name) =>
        Number((screen.getByRole("spinbutton", { name }) as HTMLInputElement).value),
      ),
    ).toEqual(expected);
    expect(
      screen.getAllByRole("slider").map((thumb) => Number(thumb.getAttribute("aria-valuenow"))),
    ).toEqual(expected);
  });
});
