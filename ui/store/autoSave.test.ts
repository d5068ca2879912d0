import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoreApi } from "zustand/vanilla";
import type { Project } from "../model/types";
import { settle } from "../testing/fakeCore";
import { project, transcript } from "../testing/sampleProject";
import { createAppStore, type AppStore } from "./appStore";
import { startAutoSave } from "./autoSave";
import { noAiDeps } from "../testing/fakeModel";

let store: StoreApi<AppStore>;
let saved: Project[];
let answer: (p: Project) => Promise<boolean>;
let stop: () => void;

const s = () => store.getState();

beforeEach(() => {
  store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => "2026-01-01T00:00:00.000Z",
    ...noAiDeps,
  });
  saved = [];
  answer = async () => true;
  stop = startAutoSave(store, (p) => {
    saved.push(p);
    return answer(p);
  });
  s().setProjects([project({ id: "a" })]);
  s().setCurrentProject("a");
});

afterEach(() => {
  stop();
  vi.restoreAllMocks();
});

describe("auto-save", () => {
  it("saves after every change of the current project and clears the dirty flag", async () => {
    s().addTranscript(transcript());
    s().addTranscript(transcript());
    expect(saved).toHaveLength(2);
    await settle();
    expect(saved[1]).toBe(s().currentProject());
    expect(s().isDirty).toBe(false);
  });

  it("does not save for changes that leave the project alone", () => {
    s().setStatusMessage("x");
    s().setView("transcripts");
    s().setProjects([...s().projects]);
    expect(saved).toHaveLength(0);
  });

  it("does not save a project only because it was opened while another one had unsaved changes", async () => {
    answer = async () => false;
    s().updateExportFolder("/x");
    await settle();
    expect(saved.map((p) => p.id)).toEqual(["a"]);
    s().setProjects([...s().projects, project({ id: "b" })]);
    s().setCurrentProject("b");
    await settle();
    expect(saved.map((p) => p.id)).toEqual(["a"]);
    answer = async () => true;
    s().updateExportFolder("/y");
    await settle();
    expect(saved.map((p) => p.id)).toEqual(["a", "b"]);
  });

  it("keeps the flag set when the guard refused, without a message", async () => {
    answer = async () => false;
    s().updateExportFolder("/x");
    await settle();
    expect(s().isDirty).toBe(true);
    expect(s().saveError).toBeNull();
  });

  it("shows a failure until a later save succeeds", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    answer = () => Promise.reject(new Error("Failed to write file: disk full"));
    s().updateExportFolder("/x");
    await settle();
    expect(s().saveError).toBe("Failed to write file: disk full");
    expect(s().isDirty).toBe(true);
    expect(logged.mock.calls[0]![0]).toBe("[auto-save]");

    answer = () => Promise.reject(new Error(""));
    s().updateExportFolder("/y");
    await settle();
    expect(s().saveError).toBe("Auto-save failed");

    answer = async () => true;
    s().updateExportFolder("/z");
    await settle();
    expect(s().saveError).toBeNull();
    expect(s().isDirty).toBe(false);
  });

  it("leaves the flag set while a newer state than the one written waits", async () => {
    let release: (ok: boolean) => void = () => undefined;
    answer = () => new Promise((resolve) => (release = resolve));
    s().updateExportFolder("/x");
    const first = release;
    s().updateExportFolder("/y");
    first(true);
    await settle();
    expect(s().isDirty).toBe(true);
    release(true);
    await settle();
    expect(s().isDirty).toBe(false);
  });
});
