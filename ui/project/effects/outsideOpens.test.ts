import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { StoreApi } from "zustand";
import { resetTransport, setTransport } from "../../bridge";
import { createAppStore, type AppStore } from "../../store/appStore";
import { emit } from "../../testing/events";
import { FakeCore, settle } from "../../testing/fakeCore";
import { noAiDeps } from "../../testing/fakeModel";
import { project } from "../../testing/sampleProject";
import { serializeProject } from "../format";
import { OUTSIDE_OPENS_EVENT, startOutsideOpens } from "./outsideOpens";

const A = project({ id: "a", filePath: "/home/u/A.tessaro" });

let core: FakeCore;
let store: StoreApi<AppStore>;
let stop: () => void;

beforeEach(() => {
  core = new FakeCore();
  setTransport(core);
  store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => "2026-02-01T00:00:00.000Z",
    ...noAiDeps,
  });
  // The core lists an admitted file before it hands it over.
  core.files.set(A.filePath, serializeProject(A));
  core.registry.push(A.filePath);
});

afterEach(() => {
  stop();
  resetTransport();
});

describe("startOutsideOpens", () => {
  it("opens what came with the launch, then what a later launch hands over, in turn", async () => {
    core.answerInTurn(
      "take_outside_opens",
      () => [{ path: A.filePath, error: null }],
      () => [{ path: "/home/u/notes.txt", error: "Not a Tessaro project file: notes.txt" }],
      () => [],
    );
    stop = startOutsideOpens(store);
    await settle(40);
    expect(store.getState().currentProjectId).toBe("a");
    expect(store.getState().currentView).toBe("transcripts");
    expect(store.getState().projects.map((p) => p.id)).toEqual(["a"]);
    expect(store.getState().homeAlert).toBeNull();

    emit(OUTSIDE_OPENS_EVENT, {});
    await settle(40);
    expect(store.getState().currentView).toBe("home");
    expect(store.getState().homeAlert).toBe("Not a Tessaro project file: notes.txt");

    // An event with nothing waiting (already taken) changes nothing.
    store.getState().setHomeAlert(null);
    emit(OUTSIDE_OPENS_EVENT, {});
    await settle(40);
    expect(store.getState().homeAlert).toBeNull();
    expect(core.calls.filter((c) => c.cmd === "take_outside_opens")).toHaveLength(3);
  });

  it("stops listening when stopped", async () => {
    core.answerInTurn("take_outside_opens", () => []);
    stop = startOutsideOpens(store);
    await settle(40);
    stop();
    emit(OUTSIDE_OPENS_EVENT, {});
    await settle(40);
    expect(core.calls.filter((c) => c.cmd === "take_outside_opens")).toHaveLength(1);
  });
});
