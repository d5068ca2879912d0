import { beforeEach, describe, expect, it } from "vitest";
import type { StoreApi } from "zustand/vanilla";
import { makeSegmentVersion } from "../ai/soundbites/segmentVersion";
import { farm, river } from "../ai/testdata/smallProject";
import type { BackupReason, Project, Transcript } from "../model/types";
import { FakeModel, fakeOutline, type ModelStep } from "../testing/fakeModel";
import { project, transcript } from "../testing/sampleProject";
import { createAppStore, type AppStore } from "./appStore";
import { ANALYSIS_PROJECT_CLOSED_MESSAGE } from "./runSoundbiteAnalysis";

let store: StoreApi<AppStore>;
let model: FakeModel;
let backups: { project: Project; reason: BackupReason }[];
/** What the store held when each request went out. */
let seen: { kind: string; status: string; analyzing: boolean; aiVersions: number }[];
/** Called by a test's model to act while a request is out. */
let duringRequest: ((count: number) => void) | undefined;

const s = () => store.getState();
const third = transcript({ id: "t-third", sourceFileName: "third.mov" });

function kindOf(system: string, user: string): string {
  if (system.includes("develop a story outline")) return "outline";
  if (system.includes("self-contained soundbites"))
    return /=== TRANSCRIPT: (.*) ===/.exec(user)?.[1] ?? "?";
  return "themes";
}

function setUp(steps: ModelStep[]) {
  model = new FakeModel(steps);
  backups = [];
  seen = [];
  duringRequest = undefined;
  store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => "2026-03-01T12:00:00.000Z",
    callModel: (...args) => {
      const [, system, user] = args;
      const aiVersions = (s().currentProject()?.transcripts ?? []).flatMap((t) =>
        t.soundbiteVersions.filter((v) => !v.isSegmentBased),
      ).length;
      seen.push({
        kind: kindOf(system, user),
        status: s().statusMessage,
        analyzing: s().isAnalyzing,
        aiVersions,
      });
      duringRequest?.(seen.length);
      return model.callModel(...args);
    },
    createBackup: async (p, reason) => {
      backups.push({ project: p, reason });
    },
  });
  s().setApiKeyStatus({ anthropic: true });
}

function open(overrides: Partial<Project> = {}): Project {
  const withSegments = (t: Transcript): Transcript => ({
    ...t,
    soundbiteVersions: [makeSegmentVersion(t)],
    activeSoundbiteVersionIndex: 0,
  });
  const p = project({
    projectMode: "selects",
    transcripts: [withSegments(river), withSegments(farm), third],
    ...overrides,
  });
  s().setProjects([...s().projects, p]);
  s().setCurrentProject(p.id);
  return p;
}

const range = { min: 5, max: 30 };
const run = (withThemes: boolean, onSoundbitesDone?: () => void) =>
  s().runSoundbiteAnalysis({
    modelChoice: "sonnet",
    options: { durationRange: null, autoSelect: true },
    withThemes,
    ...(onSoundbitesDone ? { onSoundbitesDone } : {}),
  });

beforeEach(() => setUp(["auto", "auto", "auto", "auto", "auto"]));

describe("runSoundbiteAnalysis", () => {
  it("makes the outline, then one version per transcript as each answer arrives, then themes", async () => {
    open();
    const doneAt: number[] = [];
    const outcome = await run(true, () => doneAt.push(seen.length));

    expect(outcome).toEqual({ status: "done" });
    expect(seen).toEqual([
      {
        kind: "outline",
        status: "Reading full transcripts and developing story outline...",
        analyzing: true,
        aiVersions: 0,
      },
      {
        kind: "river.mov",
        status: "Analyzing river.mov...",
        analyzing: true,
        aiVersions: 0,
      },
      { kind: "farm.mp4", status: "Analyzing farm.mp4...", analyzing: true, aiVersions: 1 },
      { kind: "third.mov", status: "Analyzing third.mov...", analyzing: true, aiVersions: 2 },
      { kind: "themes", status: "Generating themes...", analyzing: true, aiVersions: 3 },
    ]);
    // The AI tab is shown once the soundbites are in, before the theme request.
    expect(doneAt).toEqual([4]);
    // Every soundbite request is steered by the outline.
    for (const request of model.requests.slice(1, 4)) {
      expect(request.system).toContain(`Central story: ${fakeOutline.centralStory}\n`);
      expect(request.maxTokens).toBe(32768);
    }

    const after = s().currentProject()!;
    expect(after.lastStoryOutline).toEqual(fakeOutline);
    for (const t of after.transcripts) {
      const versions = t.soundbiteVersions;
      const active = versions[t.activeSoundbiteVersionIndex]!;
      expect(t.activeSoundbiteVersionIndex).toBe(versions.length - 1);
      expect(active).toMatchObject({
        label: "AI (Claude Sonnet 4.6)",
        createdAt: "2026-03-01T12:00:00.000Z",
        isSegmentBased: false,
        durationRange: null,
        modelChoice: "sonnet",
      });
      expect(active.soundbites.every((bite) => bite.transcriptId === t.id)).toBe(true);
    }
    expect(after.transcripts[0]?.soundbiteVersions).toHaveLength(2);
    expect(after.transcripts[0]?.soundbiteVersions[1]?.soundbites[0]).toMatchObject({
      text: "The water rose. Dr. Weiss said “run!”",
      aiSelected: true,
      rationale: "Pick 1",
    });
    expect(after.themeVersions).toHaveLength(1);
    expect(after.themeVersions?.[0]?.modelChoice).toBe("sonnet");
    expect(after.themeVersions?.[0]?.label).toMatch(/^Claude Sonnet 4\.6 — /);
    expect(after.themeAssignments).toEqual(after.themeVersions?.[0]?.themes);
    expect(after.themeAssignments?.map((theme) => theme.name)).toEqual(["Home", "Loss"]);

    expect(s()).toMatchObject({ isAnalyzing: false, statusMessage: "", isDirty: true });
    expect(backups).toEqual([{ project: after, reason: "soundbites" }]);
  });

  it("reuses a stored outline, sends the range, and makes no themes unless asked", async () => {
    open({ lastStoryOutline: { centralStory: "Kept." } });
    const outcome = await s().runSoundbiteAnalysis({
      modelChoice: "gemini-pro",
      options: { durationRange: range, autoSelect: false },
      withThemes: false,
    });
    expect(outcome.status).toBe("done");
    expect(seen.map((request) => request.kind)).toEqual(["river.mov", "farm.mp4", "third.mov"]);
    expect(model.requests[0]?.system).toContain("Central story: Kept.\n");
    expect(model.requests[0]?.system).toContain("between 5 and 30 seconds");
    const after = s().currentProject()!;
    expect(after.lastStoryOutline).toEqual({ centralStory: "Kept." });
    expect(after.themeVersions).toBeUndefined();
    expect(after.transcripts[2]?.soundbiteVersions[0]).toMatchObject({
      label: "AI (Gemini 3.1 Pro)",
      durationRange: range,
    });
  });

  it("a second run sends no outline request", async () => {
    open();
    await run(false);
    setUpKeepingStore(["auto", "auto", "auto"]);
    await run(false);
    expect(seen.map((request) => request.kind)).toEqual(["river.mov", "farm.mp4", "third.mov"]);
    expect(s().currentProject()?.transcripts[0]?.soundbiteVersions).toHaveLength(3);
  });

  it("stops at a failing transcript and keeps the outline and the versions before it", async () => {
    setUp(["auto", "auto", { text: "Sorry, nothing usable." }, "auto", "auto"]);
    open();
    let done = false;
    const outcome = await run(true, () => (done = true));

    expect(outcome.status).toBe("failed");
    if (outcome.status !== "failed") return;
    expect(outcome.message.startsWith("Failed to parse soundbite response for farm.mp4. ")).toBe(
      true,
    );
    expect(model.requests).toHaveLength(3);
    const after = s().currentProject()!;
    expect(after.lastStoryOutline).toEqual(fakeOutline);
    expect(after.transcripts.map((t) => t.soundbiteVersions.length)).toEqual([2, 1, 0]);
    expect(after.themeVersions).toBeUndefined();
    expect(done).toBe(false);
    expect(backups).toEqual([]);
    expect(s()).toMatchObject({ isAnalyzing: false, statusMessage: "" });
  });

  it("keeps every version when only the theme request fails", async () => {
    setUp(["auto", "auto", "auto", "auto", { error: "Anthropic error (529 ): overloaded" }]);
    open();
    let done = false;
    const outcome = await run(true, () => (done = true));
    expect(outcome).toEqual({ status: "failed", message: "Anthropic error (529 ): overloaded" });
    expect(done).toBe(true);
    expect(
      s()
        .currentProject()
        ?.transcripts.map((t) => t.soundbiteVersions.length),
    ).toEqual([2, 2, 1]);
    expect(s().currentProject()?.themeVersions).toBeUndefined();
  });

  it("stores nothing in a project opened while a request was out", async () => {
    const first = open();
    const other = project({ transcripts: [] });
    s().setProjects([...s().projects, other]);
    duringRequest = (count) => {
      if (count === 2) s().setCurrentProject(other.id);
    };
    const outcome = await run(false);
    expect(outcome).toEqual({ status: "failed", message: ANALYSIS_PROJECT_CLOSED_MESSAGE });
    const kept = s().projects.find((p) => p.id === first.id)!;
    expect(kept.lastStoryOutline).toEqual(fakeOutline);
    expect(kept.transcripts.map((t) => t.soundbiteVersions.length)).toEqual([1, 1, 0]);
    expect(s().currentProject()).toEqual(other);
    expect(s().isAnalyzing).toBe(false);
  });

  it.each([
    { name: "without a project", prepare: () => undefined },
    {
      name: "without an AI key",
      prepare: () => {
        open();
        s().setApiKeyStatus({ anthropic: false, assemblyai: true });
      },
    },
    {
      name: "while a run is going",
      prepare: () => {
        open();
        s().setIsAnalyzing(true);
      },
    },
  ])("does nothing $name", async ({ prepare }) => {
    prepare();
    const before = s().currentProject();
    expect(await run(true)).toEqual({ status: "skipped" });
    expect(model.requests).toEqual([]);
    expect(s().currentProject()).toBe(before);
  });
});

/** A fresh fake model and request log over the same store and project. */
function setUpKeepingStore(steps: ModelStep[]) {
  model = new FakeModel(steps);
  seen = [];
}
