// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { Project, Segment, Transcript } from "../../../model/types";
import { appStore, type ViewId } from "../../../store";
import { renderView, setupViewTests } from "../../../testing/renderView";
import {
  narrative,
  project,
  soundbiteVersion,
  soundbite,
  transcript,
} from "../../../testing/sampleProject";
import { AppShell } from "../../shell/AppShell";

setupViewTests({
  core: (core) =>
    core
      .handle("get_api_key_status", () => ({
        anthropic: true,
        assemblyai: false,
        google: false,
        openai: false,
      }))
      .handle("fetch_update_manifest", () => null)
      .handle("write_text_file", () => null),
});

beforeEach(() => {
  Element.prototype.scrollIntoView = () => undefined;
  Element.prototype.scrollTo = () => undefined;
});

const w = (word: string, startTime: number) => ({
  word,
  startTime,
  endTime: startTime + 0.4,
  confidence: 1,
  speakerId: "b",
});

function interview(id: string, file: string, lines: [string, string, number][]): Transcript {
  const segments: Segment[] = lines.map(([speakerId, text, start], i) => ({
    id: `${id}-seg${i}`,
    speakerId,
    text,
    startTime: start,
    endTime: start + 10,
    words: text.split(" ").map((word, k) => ({ ...w(word, start + k * 0.5), speakerId })),
  }));
  return transcript({
    id,
    sourceFileName: file,
    mediaFilePath: `/m/${file}`,
    speakers: [
      { id: "a", label: "A", name: "Rosa", role: "interviewer" },
      { id: "b", label: "B", name: id === "t1" ? "Maria" : "Jon", role: "subject" },
    ],
    segments,
    soundbiteVersions: [],
  });
}

const t1 = interview("t1", "maria.mp4", [
  ["a", "Tell me about the Bakery.", 0],
  ["b", "We sold bread. The bakery closed in May. Then we moved.", 12],
  ["b", "Nothing else.", 30],
]);
const t2 = interview("t2", "jon.mp4", [["b", "My café was next to the bakery!", 5]]);

function open(view: ViewId, extra: Partial<Project> = {}): Project {
  const p = project({
    transcripts: [t1, t2],
    narratives: [narrative()],
    currentNarrativeIndex: 0,
    ...extra,
  });
  act(() => {
    appStore.getState().setProjects([p]);
    appStore.getState().setCurrentProject(p.id);
    appStore.getState().setView(view);
  });
  return p;
}

const field = () => screen.getByRole("combobox", { name: "Search transcripts" });
const results = () => screen.getByRole("region", { name: "Search results" });
const current = () => appStore.getState().currentProject() as Project;

async function search(user: ReturnType<typeof renderView>["user"], text: string) {
  await user.click(field());
  await user.type(field(), text);
}

describe("search across the transcripts", () => {
  it("groups the found lines by interview with speaker, time and the match marked", async () => {
    open("create-narrative");
    const { user } = renderView(<AppShell />);
    await search(user, "BAKERY");
    await waitFor(() =>
      expect(within(results()).getByRole("status").textContent).toBe("3 lines in 2 interviews"),
    );
    const groups = within(results()).getAllByRole("region");
    expect(groups.map((g) => within(g).getByRole("heading").textContent)).toEqual([
      "maria.mp42 lines",
      "jon.mp41 line",
    ]);
    const rows = within(results()).getAllByRole("listitem");
    expect(rows.map((r) => r.getAttribute("aria-label"))).toEqual([
      "Rosa at 00:00:00: Tell me about the Bakery.",
      "Maria at 00:00:12: We sold bread. The bakery closed in May. Then we moved.",
      "Jon at 00:00:05: My café was next to the bakery!",
    ]);
    expect(rows.map((r) => Array.from(r.querySelectorAll("mark"), (m) => m.textContent))).toEqual([
      ["Bakery"],
      ["bakery"],
      ["bakery"],
    ]);
    // Neither a cut nor a soundbite version is open in this view.
    expect(within(results()).queryByRole("button", { name: "Add to cut" })).toBeNull();
    expect(within(results()).queryByRole("button", { name: "Star" })).toBeNull();
  });

  it.each([
    ["accents and any order", "next cafe", ["Jon at 00:00:05: My café was next to the bakery!"]],
    [
      "a phrase",
      '"the bakery closed"',
      ["Maria at 00:00:12: We sold bread. The bakery closed in May. Then we moved."],
    ],
    ["a phrase in another order", '"closed bakery"', []],
  ])("finds %s", async (_, typed, expected) => {
    open("export");
    const { user } = renderView(<AppShell />);
    await search(user, typed);
    await waitFor(() => expect(within(results()).getByRole("status").textContent).not.toMatch(/…/));
    expect(
      within(results())
        .queryAllByRole("listitem")
        .map((r) => r.getAttribute("aria-label")),
    ).toEqual(expected);
  });

  it("shows nothing for an empty search or only punctuation", async () => {
    open("export");
    const { user } = renderView(<AppShell />);
    await search(user, " ?!… ");
    expect(field().getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByRole("region", { name: "Search results" })).toBeNull();
  });

  it("is reached with Ctrl+F anywhere and with / outside text fields", async () => {
    open("create-narrative");
    const { user } = renderView(<AppShell />);
    const other = screen.getAllByRole("textbox")[0] as HTMLElement;
    await user.click(other);
    await user.keyboard("/");
    expect(document.activeElement).toBe(other);
    expect((other as HTMLInputElement | HTMLTextAreaElement).value).toContain("/");
    await user.keyboard("{Control>}f{/Control}");
    expect(document.activeElement).toBe(field());
    (document.activeElement as HTMLElement).blur();
    await user.keyboard("/");
    expect(document.activeElement).toBe(field());
    expect(field()).toHaveProperty("value", "");
  });

  it("walks the results with the arrows, reads the line with Enter and closes with Escape", async () => {
    open("export");
    const { user } = renderView(<AppShell />);
    await search(user, "bakery");
    await waitFor(() => expect(within(results()).getAllByRole("listitem")).toHaveLength(3));
    const rows = within(results()).getAllByRole("listitem");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(document.activeElement).toBe(rows[1]);
    await user.keyboard("{ArrowUp}{ArrowUp}");
    expect(document.activeElement).toBe(field());
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("region", { name: "Search results" })).toBeNull();
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(document.activeElement).toBe(within(results()).getAllByRole("listitem")[2]);
    await user.keyboard("{ArrowUp}{Enter}");
    expect(appStore.getState().currentView).toBe("transcripts");
    const reader = await screen.findByRole("list", { name: "Transcript of maria.mp4" });
    await waitFor(() =>
      expect(document.activeElement?.getAttribute("data-segment-id")).toBe("t1-seg1"),
    );
    expect(reader.contains(document.activeElement)).toBe(true);
    expect(document.activeElement?.hasAttribute("data-found-line")).toBe(true);
    (document.activeElement as HTMLElement).blur();
    expect(reader.querySelector("[data-found-line]")).toBeNull();
  });

  it("adds the sentence of the line to the end of the focused section of the open cut", async () => {
    open("narrative");
    const { user } = renderView(<AppShell />);
    // The view's code loads when it is first shown.
    await screen.findByRole("heading", { level: 1 });
    // The first section takes the keyboard focus; the line goes to its end.
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    await search(user, "bakery may");
    const row = await within(results()).findByRole("listitem");
    await user.click(within(row).getByRole("button", { name: "Add to cut" }));
    const sections = current().narratives[0]?.sections ?? [];
    expect(sections[0]?.clips.at(-1)).toMatchObject({
      transcriptId: "t1",
      sourceFileName: "maria.mp4",
      speakerName: "Maria",
      quoteText: "The bakery closed in May.",
      startTime: 13.5,
      endTime: 15.9,
      durationSeconds: expect.closeTo(2.4, 6) as unknown as number,
      highlighted: false,
    });
    expect(sections[0]?.clips).toHaveLength(4);
    expect(sections[1]?.clips).toHaveLength(1);
    expect(within(results()).getByText('Added to "Opening".')).toBeTruthy();
    // One undo step takes it out again.
    await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(current().narratives[0]?.sections[0]?.clips).toHaveLength(3);
  });

  it("stars the line in the soundbite version the soundbites view shows", async () => {
    const seg = t1.segments[1] as Segment;
    const withVersion = {
      ...t1,
      soundbiteVersions: [
        soundbiteVersion("t1", {
          soundbites: [
            soundbite("t1", { startTime: seg.startTime, endTime: seg.endTime, text: seg.text }),
          ],
        }),
      ],
      activeSoundbiteVersionIndex: 0,
    };
    const other = {
      ...t2,
      soundbiteVersions: [soundbiteVersion("t2", { soundbites: [] })],
      activeSoundbiteVersionIndex: 0,
    };
    open("soundbites", { transcripts: [withVersion, other], projectMode: "selects" });
    const { user } = renderView(<AppShell />);
    await search(user, "bakery");
    await waitFor(() =>
      expect(within(results()).getAllByRole("button", { name: "Star" })).toHaveLength(3),
    );
    const rows = within(results()).getAllByRole("listitem");
    await user.click(within(rows[1] as HTMLElement).getByRole("button", { name: "Star" }));
    expect(current().transcripts[0]?.soundbiteVersions[0]?.soundbites[0]?.userSelected).toBe(true);
    await waitFor(() =>
      expect(
        within(within(results()).getAllByRole("listitem")[1] as HTMLElement).getByRole("button", {
          name: "Starred",
        }),
      ).toBeTruthy(),
    );
    // No soundbite covers Jon's line: it becomes one, starred.
    await user.click(
      within(within(results()).getAllByRole("listitem")[2] as HTMLElement).getByRole("button", {
        name: "Star",
      }),
    );
    expect(current().transcripts[1]?.soundbiteVersions[0]?.soundbites).toMatchObject([
      {
        text: "My café was next to the bakery!",
        speakerName: "Jon",
        startTime: 5,
        userSelected: true,
      },
    ]);
  });
});
