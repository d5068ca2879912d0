import { beforeEach, describe, expect, it } from "vitest";
import type { StoreApi } from "zustand/vanilla";
import { smallProjectTranscripts } from "../ai/testdata/smallProject";
import type { BackupReason, Project } from "../model/types";
import { FakeModel, type ModelStep } from "../testing/fakeModel";
import { narrative, project } from "../testing/sampleProject";
import { createAppStore, type AppStore } from "./appStore";
import { PROJECT_CLOSED_MESSAGE } from "./refineNarrative";

let store: StoreApi<AppStore>;
let model: FakeModel;
let backups: { project: Project; reason: BackupReason }[];
let backupFails: boolean;
/** Store state seen by the model at each request. */
let seen: { isGenerating: boolean; statusMessage: string }[];

const s = () => store.getState();

function setUp(steps: ModelStep[]) {
  model = new FakeModel(steps);
  backups = [];
  backupFails = false;
  seen = [];
  store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => "2026-07-07T07:07:07.007Z",
    callModel: (...args) => {
      seen.push({ isGenerating: s().isGenerating, statusMessage: s().statusMessage });
      return model.callModel(...args);
    },
    createBackup: async (p, reason) => {
      if (backupFails) throw new Error("disk full");
      backups.push({ project: p, reason });
    },
  });
  s().setApiKeyStatus({ google: true });
}

const versions = [
  narrative({ sections: [{ ...narrative().sections[0]!, title: "One" }] }),
  narrative(),
  narrative({ sections: [{ ...narrative().sections[0]!, title: "Three" }] }),
];

function open(overrides: Partial<Project> = {}): Project {
  const p = project({
    transcripts: smallProjectTranscripts,
    narratives: versions,
    currentNarrativeIndex: 1,
    ...overrides,
  });
  s().setProjects([...s().projects, p]);
  s().setCurrentProject(p.id);
  return p;
}

beforeEach(() => setUp([{ totalSeconds: 10 }]));

describe("refineNarrative", () => {
  it("refines a project kept on this machine with the local model, whatever cut came before", async () => {
    setUp([{ totalSeconds: 10 }, { totalSeconds: 10 }, { totalSeconds: 10 }]);
    s().setLocalServices({
      modelUrl: "http://127.0.0.1:8080/v1",
      modelName: "qwen3",
      speechUrl: "",
      speechModel: "",
    });
    const last = { targetLengthSeconds: 0, modelChoice: "gemini-pro", enableNarration: false };
    const kept = { ...project().settings, localOnly: true };
    open({ lastNarrativeConfig: last, settings: kept });
    expect((await s().refineNarrative("Shorter.", versions[1])).status).toBe("refined");
    open({ lastNarrativeConfig: { ...last, modelChoice: "local:qwen3" }, settings: kept });
    expect((await s().refineNarrative("Shorter.", versions[1])).status).toBe("refined");
    open({ lastNarrativeConfig: last });
    expect((await s().refineNarrative("Shorter.", versions[1])).status).toBe("refined");
    expect(model.requests.map((r) => r.modelChoice)).toEqual([
      "local:qwen3",
      "local:qwen3",
      "gemini-pro",
    ]);
  });

  it("revises the version shown with Auto length and the default model when none was used yet", async () => {
    const before = open({ lastNarrativeConfig: undefined });
    const outcome = await s().refineNarrative("  Open on the river.  ", versions[1]);

    expect(outcome.status).toBe("refined");
    expect(model.requests).toHaveLength(1);
    const [request] = model.requests;
    expect(request?.modelChoice).toBe("gemini-pro");
    expect(request?.system).toContain(
      "- Determine the ideal length based on the available material.",
    );
    expect(request?.system).toContain(
      "\n- Do NOT include narration suggestions.\n\n\nEDITORIAL APPROACH:",
    );
    expect(
      request?.user.endsWith(
        "Please revise the narrative based on this feedback:\n  Open on the river.  \n\n=== REVISION BRIEF ===\nThe previous narrative had these sections: Opening, End.\nEditor feedback:   Open on the river.  \nFocus your changes on the feedback above. Preserve the structure and sections not mentioned in the feedback. Do not discard material that is not being criticized.",
      ),
    ).toBe(true);
    expect(seen).toEqual([{ isGenerating: true, statusMessage: "Refining narrative..." }]);

    const after = s().currentProject()!;
    expect(after.narratives.slice(0, 3)).toEqual(before.narratives);
    expect(after.narratives).toHaveLength(4);
    expect(after.currentNarrativeIndex).toBe(3);
    expect(after.narratives[3]?.feedback).toBe("  Open on the river.  ");
    expect(after.narratives[3]?.modelChoice).toBe("gemini-pro");
    expect(s()).toMatchObject({ isGenerating: false, statusMessage: "", isDirty: true });
    expect(backups).toEqual([{ project: after, reason: "narrative" }]);
  });

  it("uses the last options and shows the retry progress as the status", async () => {
    setUp([{ totalSeconds: 5 }, { totalSeconds: 10 }, { totalSeconds: 15 }]);
    open({
      lastNarrativeConfig: {
        targetLengthSeconds: 60,
        modelChoice: "gpt",
        enableNarration: true,
        storyArcId: "three-act",
      },
    });
    const outcome = await s().refineNarrative("Shorter.", versions[2]);
    expect(outcome.status).toBe("refined");
    expect(model.requests.map((r) => r.modelChoice)).toEqual(["gpt", "gpt", "gpt"]);
    expect(model.requests[0]?.system).toContain(
      "STORY STRUCTURE:\nStructure the narrative using a classic Three-Act framework:",
    );
    expect(model.requests[0]?.user).toContain("The previous narrative had these sections: Three.");
    expect(model.requests[1]?.user).not.toContain("REVISION BRIEF");
    expect(seen.map((x) => x.statusMessage)).toEqual([
      "Refining narrative...",
      "Duration was off — retrying (1/2)...",
      "Duration was off — retrying (2/2)...",
    ]);
    expect(s().statusMessage).toBe("");
    expect(s().currentProject()?.narratives).toHaveLength(4);
  });

  it.each([
    [
      "a model error",
      { error: "OpenAI error (401 Unauthorized): bad key" },
      "OpenAI error (401 Unauthorized): bad key",
    ],
    [
      "prose only",
      { text: "No." },
      "Failed to parse narrative response. No JSON object or array found in response. Response:\nNo.",
    ],
    [
      "a bad clip",
      {
        text: '{"totalDurationSeconds":9,"sections":[{"title":"A","clips":[{"transcriptId":"t","startTime":"0","endTime":9}]}]}',
      },
      "Section 0 clip 0 missing valid start/end times",
    ],
  ])("on %s reports the message and leaves the project as it was", async (_, step, message) => {
    setUp([step as ModelStep]);
    const before = open();
    const outcome = await s().refineNarrative("More.", versions[1]);
    expect(outcome).toEqual({ status: "failed", message });
    expect(s().currentProject()).toBe(before);
    expect(s()).toMatchObject({ isGenerating: false, statusMessage: "", isDirty: false });
    expect(backups).toEqual([]);
  });

  it("still adds the version when its backup fails", async () => {
    open();
    backupFails = true;
    await expect(s().refineNarrative("More.", undefined)).resolves.toMatchObject({
      status: "refined",
    });
    expect(s().currentProject()?.narratives).toHaveLength(4);
    // Without a version shown there is no brief.
    expect(model.requests[0]?.user).not.toContain("REVISION BRIEF");
  });

  it("does nothing without a project, without an AI key, for blank feedback or while generating", async () => {
    await expect(s().refineNarrative("More.", undefined)).resolves.toEqual({ status: "skipped" });
    const before = open();
    await expect(s().refineNarrative(" \n\t ", undefined)).resolves.toEqual({ status: "skipped" });
    s().setIsGenerating(true);
    await expect(s().refineNarrative("More.", undefined)).resolves.toEqual({ status: "skipped" });
    s().setIsGenerating(false);
    s().setApiKeyStatus({ google: false, assemblyai: true });
    await expect(s().refineNarrative("More.", undefined)).resolves.toEqual({ status: "skipped" });
    expect(model.requests).toEqual([]);
    expect(s().currentProject()).toBe(before);
    expect(s().statusMessage).toBe("");
  });

  it("adds nothing to another project opened while the request ran", async () => {
    const first = open();
    const other = project({ id: "other" });
    s().setProjects([...s().projects, other]);
    const running = s().refineNarrative("More.", versions[1]);
    s().setCurrentProject("other");
    await expect(running).resolves.toEqual({ status: "failed", message: PROJECT_CLOSED_MESSAGE });
    expect(s().projects).toEqual([first, other]);
    expect(s().isGenerating).toBe(false);
  });
});
