import { describe, expect, it } from "vitest";
import type { Soundbite, SoundbiteVersion, Transcript } from "../model/types";
import { soundbite, soundbiteVersion, transcript } from "../testing/sampleProject";
import {
  countSoundbites,
  groupShown,
  hasModelVersion,
  modelVersionPositions,
  soundbitesOnTab,
  starButtonLabels,
  starState,
  starTarget,
  transcriptsWithoutVersions,
  visibleRows,
  versionOptionText,
  type SoundbiteFilter,
} from "./lists";

const bite = (tid: string, text: string, flags: Partial<Soundbite> = {}) =>
  soundbite(tid, { id: `${tid}-${text}`, text, durationSeconds: 2, ...flags });

function modelVersion(tid: string, label: string, createdAt: string, bites: Soundbite[]) {
  return soundbiteVersion(tid, {
    label,
    createdAt,
    isSegmentBased: false,
    modelChoice: "sonnet",
    soundbites: bites,
  });
}

// Transcript a: segments s1 (mine) and s2; two model runs, the first one active.
// Transcript b: segments only, s3 an AI pick. Transcript c: one model run only.
const a = transcript({
  id: "a",
  soundbiteVersions: [
    soundbiteVersion("a", {
      soundbites: [bite("a", "s1", { userSelected: true }), bite("a", "s2")],
    }),
    modelVersion("a", "AI (Claude Sonnet 4.6)", "2026-03-01T10:00:00.000Z", [
      bite("a", "m1", { aiSelected: true }),
      bite("a", "m2", { aiSelected: true, userSelected: true }),
      bite("a", "m3"),
    ]),
    modelVersion("a", "AI (GPT-5.4)", "2026-03-02T10:00:00.000Z", [bite("a", "n1")]),
  ],
  activeSoundbiteVersionIndex: 1,
});
const b = transcript({
  id: "b",
  soundbiteVersions: [
    soundbiteVersion("b", { soundbites: [bite("b", "s3", { aiSelected: true }), bite("b", "s4")] }),
  ],
});
const c = transcript({
  id: "c",
  soundbiteVersions: [
    modelVersion("c", "AI (Gemini 3.1 Pro)", "2026-03-01T11:00:00.000Z", [
      bite("c", "g1", { userSelected: true, durationSeconds: 10.5 }),
    ]),
  ],
});
const all = [a, b, c];
const texts = (bites: readonly Soundbite[]) => bites.map((s) => s.text);

describe("soundbites on a tab", () => {
  it.each([
    { t: a, tab: "segments" as const, shown: ["s1", "s2"] },
    { t: a, tab: "ai" as const, shown: ["m1", "m2", "m3"] },
    // Before any model run the AI tab shows the segments.
    { t: b, tab: "ai" as const, shown: ["s3", "s4"] },
    { t: c, tab: "segments" as const, shown: [] },
    { t: { ...a, activeSoundbiteVersionIndex: 9 }, tab: "ai" as const, shown: [] },
    {
      t: { ...b, soundbiteVersions: undefined } as unknown as Transcript,
      tab: "segments" as const,
      shown: [],
    },
  ])("of $t.id on $tab", ({ t, tab, shown }) => {
    expect(texts(soundbitesOnTab(t, tab))).toEqual(shown);
  });

  it("names the version a star changes", () => {
    expect([starTarget("segments"), starTarget("ai")]).toEqual(["segment", "active"]);
  });

  it("finds the transcripts that still need their segment-based version", () => {
    const bare = transcript({ id: "d" });
    const missing = { ...transcript({ id: "e" }), soundbiteVersions: undefined };
    expect(
      transcriptsWithoutVersions([a, bare, missing as unknown as Transcript]).map((t) => t.id),
    ).toEqual(["d", "e"]);
  });

  it("tells when any transcript has a model's version", () => {
    expect(hasModelVersion([b])).toBe(false);
    expect(hasModelVersion([b, c])).toBe(true);
  });
});

describe("counts", () => {
  it.each([
    {
      tab: "segments" as const,
      counts: { total: 4, aiPicks: 1, myPicks: 1, starred: 2, starredSeconds: 4 },
    },
    {
      tab: "ai" as const,
      counts: { total: 6, aiPicks: 3, myPicks: 2, starred: 4, starredSeconds: 16.5 },
    },
  ])("over every transcript on $tab", ({ tab, counts }) => {
    expect(countSoundbites(all, tab)).toEqual(counts);
  });
});

describe("visible rows", () => {
  it.each([
    { tab: "ai" as const, filter: "all" as const, open: "abc", rows: "m1 m2 m3 s3 s4 g1" },
    { tab: "ai" as const, filter: "ai-picks" as const, open: "abc", rows: "m1 m2 s3" },
    { tab: "ai" as const, filter: "my-picks" as const, open: "abc", rows: "m2 g1" },
    { tab: "segments" as const, filter: "my-picks" as const, open: "abc", rows: "s1" },
    // A collapsed transcript's rows leave the keyboard order.
    { tab: "ai" as const, filter: "all" as const, open: "bc", rows: "s3 s4 g1" },
  ])("$tab, $filter, open $open", ({ tab, filter, open, rows }) => {
    const listed = visibleRows(all, tab, filter, new Set(open.split("")));
    expect(listed.map((row) => row.soundbite.text).join(" ")).toBe(rows);
    expect(listed.every((row) => row.soundbite.transcriptId === row.transcriptId)).toBe(true);
  });

  it.each<[number, SoundbiteFilter, boolean]>([
    [0, "all", true],
    [0, "my-picks", false],
    [0, "ai-picks", false],
    [2, "my-picks", true],
  ])("shows a group of %i listed under %s: %s", (listed, filter, shown) => {
    expect(groupShown(listed, filter)).toBe(shown);
  });
});

describe("model version positions", () => {
  it("collects each position once from the first transcript holding one, newest first", () => {
    expect(modelVersionPositions(all)).toEqual([
      { index: 2, label: "AI (GPT-5.4)", createdAt: "2026-03-02T10:00:00.000Z" },
      { index: 1, label: "AI (Claude Sonnet 4.6)", createdAt: "2026-03-01T10:00:00.000Z" },
      { index: 0, label: "AI (Gemini 3.1 Pro)", createdAt: "2026-03-01T11:00:00.000Z" },
    ]);
  });

  it("reads an option as the label and the local date and time", () => {
    const [newest] = modelVersionPositions(all);
    // Some ICU versions put a narrow no-break space before "AM".
    expect(versionOptionText(newest!, "en-US", "UTC").replace(/\s/g, " ")).toBe(
      "AI (GPT-5.4) — 3/2/2026, 10:00:00 AM",
    );
  });

  it("has none before a model run", () => {
    const segmentsOnly: SoundbiteVersion[] = [soundbiteVersion("b")];
    expect(modelVersionPositions([{ ...b, soundbiteVersions: segmentsOnly }])).toEqual([]);
  });
});

describe("star state", () => {
  it.each([
    { flags: { userSelected: true, aiSelected: true }, state: "mine", label: "Unstar this clip" },
    { flags: { userSelected: true }, state: "mine", label: "Unstar this clip" },
    { flags: { aiSelected: true }, state: "ai", label: "Confirm as your pick" },
    { flags: {}, state: "none", label: "Star this clip" },
  ])("$flags reads $state", ({ flags, state, label }) => {
    const s = bite("x", "t", flags);
    expect(starState(s)).toBe(state);
    expect(starButtonLabels[starState(s)]).toBe(label);
  });
});
