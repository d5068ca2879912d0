import { describe, expect, it } from "vitest";
import { project, soundbite, soundbiteVersion, transcript } from "../testing/sampleProject";
import { noAiDeps } from "../testing/fakeModel";
import { createAppStore } from "./appStore";

describe("starOrAddSoundbite", () => {
  const line = {
    speakerId: "spk-1",
    speakerName: "Ana",
    text: "Hallo",
    startTime: 1,
    endTime: 1.4,
  };
  function opened() {
    const store = createAppStore({
      deleteProjectFile: async () => undefined,
      now: () => "2026-07-07T07:07:07.007Z",
      ...noAiDeps,
    });
    const t = {
      ...transcript({ id: "tr-1" }),
      soundbiteVersions: [
        soundbiteVersion("tr-1", { soundbites: [soundbite("tr-1", { startTime: 0, endTime: 2 })] }),
      ],
      activeSoundbiteVersionIndex: 0,
    };
    const other = transcript({ id: "tr-2" });
    const p = project({ transcripts: [t, other] });
    store.getState().setProjects([p]);
    store.getState().setCurrentProject(p.id);
    return { store, t, other };
  }

  it("stars the covering soundbite, marks the project changed and leaves other transcripts alone", () => {
    const { store, other } = opened();
    store.getState().starOrAddSoundbite("tr-1", line, "segment");
    const after = store.getState().currentProject();
    expect(after?.transcripts[0]?.soundbiteVersions[0]?.soundbites[0]?.userSelected).toBe(true);
    expect(after?.transcripts[1]).toBe(other);
    expect(after?.updatedAt).toBe("2026-07-07T07:07:07.007Z");
    expect(store.getState().isDirty).toBe(true);
  });

  it("changes nothing, and saves nothing, for a line already starred", () => {
    const { store } = opened();
    store.getState().starOrAddSoundbite("tr-1", line, "segment");
    store.getState().clearDirty();
    const before = store.getState().currentProject();
    store.getState().starOrAddSoundbite("tr-1", line, "segment");
    expect(store.getState().currentProject()).toBe(before);
    expect(store.getState().isDirty).toBe(false);
  });
});
