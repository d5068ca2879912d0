import { beforeEach, describe, expect, it } from "vitest";
import type { StoreApi } from "zustand/vanilla";
import { fullContext, smallProjectTranscripts } from "../ai/testdata/smallProject";
import type { BackupReason, NarrativeConfig, Project } from "../model/types";
import { FakeModel, type ModelStep } from "../testing/fakeModel";
import { narrative, project } from "../testing/sampleProject";
import { createAppStore, type AppStore } from "./appStore";
import { createNarrative, GENERATION_PROJECT_CLOSED_MESSAGE } from "./createNarrative";

let store: StoreApi<AppStore>;
let model: FakeModel;
let backups: { project: Project; reason: BackupReason }[];
let backupFails: boolean;
/** What the store held when each request went out. */
let seen: { isGenerating: boolean; statusMessage: string; stored: Project | undefined }[];
let onRequest: () => void;

const s = () => store.getState();
const deps = () => ({
  callModel: (...args: Parameters<FakeModel["callModel"]>) => {
    seen.push({
      isGenerating: s().isGenerating,
      statusMessage: s().statusMessage,
      stored: s().currentProject(),
    });
    onRequest();
    return model.callModel(...args);
  },
  createBackup: async (p: Project, reason: BackupReason) => {
    if (backupFails) throw new Error("disk full");
    backups.push({ project: p, reason });
  },
});

function setUp(steps: ModelStep[]) {
  model = new FakeModel(steps);
  backups = [];
  backupFails = false;
  seen = [];
  onRequest = () => undefined;
  store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => "2026-07-07T07:07:07.007Z",
    callModel: model.callModel,
    createBackup: async () => undefined,
  });
  s().setApiKeyStatus({ openai: true });
}

const earlier = narrative();

function open(): Project {
  const p = project({
    transcripts: smallProjectTranscripts,
    narratives: [earlier],
    currentNarrativeIndex: 0,
    lastNarrativeConfig: undefined,
  });
  s().setProjects([p]);
  s().setCurrentProject(p.id);
  s().setView("create-narrative");
  return p;
}

const config: NarrativeConfig = {
  targetLengthSeconds: 0,
  modelChoice: "gpt",
  enableNarration: true,
  storyArcId: "parallel",
};

beforeEach(() => setUp([{ totalSeconds: 10 }]));

describe("createNarrative", () => {
  it("stores the brief first, adds the cut as the current version, backs it up and shows it", async () => {
    open();
    const outcome = await createNarrative(store, deps(), fullContext, config);

    expect(outcome.status).toBe("created");
    expect(seen).toHaveLength(1);
    expect(seen[0]?.isGenerating).toBe(true);
    expect(seen[0]?.statusMessage).toBe("Selecting and arranging clips...");
    expect(seen[0]?.stored?.context).toEqual(fullContext);
    expect(seen[0]?.stored?.lastNarrativeConfig).toEqual(config);
    const [request] = model.requests;
    expect(request?.modelChoice).toBe("gpt");
    expect(request?.maxTokens).toBe(128000);
    expect(request?.system).toContain("Structure the narrative by interweaving multiple subjects");

    const after = s().currentProject()!;
    expect(after.narratives).toHaveLength(2);
    expect(after.narratives[0]).toBe(earlier);
    expect(after.currentNarrativeIndex).toBe(1);
    expect(after.narratives[1]).toBe(outcome.status === "created" && outcome.narrative);
    expect(after.narratives[1]?.modelChoice).toBe("gpt");
    expect(backups).toEqual([{ project: after, reason: "narrative" }]);
    expect([s().currentView, s().isGenerating, s().statusMessage]).toEqual([
      "narrative",
      false,
      "",
    ]);
  });

  it("reports each duration retry as the status message and keeps the third cut", async () => {
    setUp([{ totalSeconds: 4 }, { totalSeconds: 4 }, { totalSeconds: 4 }]);
    open();
    const outcome = await createNarrative(store, deps(), fullContext, {
      ...config,
      targetLengthSeconds: 60,
    });
    expect(seen.map((x) => x.statusMessage)).toEqual([
      "Selecting and arranging clips...",
      "Duration was off — retrying (1/2)...",
      "Duration was off — retrying (2/2)...",
    ]);
    expect(outcome.status).toBe("created");
    expect(s().currentProject()?.narratives).toHaveLength(2);
    expect(s().statusMessage).toBe("");
  });

  it.each([
    [
      { error: "OpenAI error (500 Internal Server Error): overloaded" },
      /^OpenAI error \(500 Internal Server Error\): overloaded$/,
    ],
    [{ text: "I cannot help with that." }, /^Failed to parse narrative response\. /],
  ])("on failure %o keeps the brief, adds nothing and stays", async (step, message) => {
    setUp([step]);
    const before = open();
    backupFails = false;
    const outcome = await createNarrative(store, deps(), fullContext, config);

    expect(outcome.status).toBe("failed");
    expect(outcome.status === "failed" && outcome.message).toMatch(message);
    const after = s().currentProject()!;
    expect(after.narratives).toEqual(before.narratives);
    expect(after.currentNarrativeIndex).toBe(0);
    expect(after.context).toEqual(fullContext);
    expect(after.lastNarrativeConfig).toEqual(config);
    expect(backups).toEqual([]);
    expect([s().currentView, s().isGenerating, s().statusMessage]).toEqual([
      "create-narrative",
      false,
      "",
    ]);
  });

  it("leaves a project whose brief and options are stored already untouched when it fails", async () => {
    setUp([{ text: "{ not json" }]);
    const p = project({
      transcripts: smallProjectTranscripts,
      context: fullContext,
      lastNarrativeConfig: config,
    });
    s().setProjects([p]);
    s().setCurrentProject(p.id);
    s().clearDirty();
    const outcome = await createNarrative(store, deps(), { ...fullContext }, { ...config });
    expect(outcome.status).toBe("failed");
    expect(s().currentProject()).toBe(p);
    expect(s().isDirty).toBe(false);
  });

  it("ignores a failed backup", async () => {
    open();
    backupFails = true;
    const outcome = await createNarrative(store, deps(), fullContext, config);
    expect(outcome.status).toBe("created");
    expect(s().currentView).toBe("narrative");
  });

  it("adds nothing to a project opened while the request ran", async () => {
    const first = open();
    const other = project({ id: "other", name: "Other", transcripts: [] });
    s().setProjects([first, other]);
    onRequest = () => s().setCurrentProject(other.id);
    const outcome = await createNarrative(store, deps(), fullContext, config);
    expect(outcome).toEqual({ status: "failed", message: GENERATION_PROJECT_CLOSED_MESSAGE });
    expect(s().projects.map((p) => p.narratives.length)).toEqual([1, 0]);
    expect(s().isGenerating).toBe(false);
  });

  it.each([
    ["a generation already runs", () => s().setIsGenerating(true)],
    [
      "no language-model key is stored",
      () => s().setApiKeyStatus({ openai: false, assemblyai: true }),
    ],
  ])("does nothing while %s", async (_, prepare) => {
    const before = open();
    prepare();
    expect(await createNarrative(store, deps(), fullContext, config)).toEqual({
      status: "skipped",
    });
    expect(model.requests).toEqual([]);
    expect(s().currentProject()).toBe(before);
  });
});
