import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MediaFacts } from "../../model/types";
import { createAppStore } from "../../store/appStore";
import { noAiDeps } from "../../testing/fakeModel";
import { project, transcript } from "../../testing/sampleProject";
import type { CoreCall } from "./core";
import { forgetProbedMedia, probeUnprobedMedia } from "./mediaFacts";

const facts: MediaFacts = {
  durationSeconds: 60,
  hasVideo: true,
  frameRate: 25,
  startTimecode: { text: "10:00:00:00", rate: 25, dropFrame: false },
  timeReferenceSeconds: null,
  audioChannels: 2,
  audioSampleRate: 48000,
};

function storeWith(...transcripts: ReturnType<typeof transcript>[]) {
  const store = createAppStore({
    ...noAiDeps,
    deleteProjectFile: async () => undefined,
    now: () => "2027-01-01T00:00:00.000Z",
  });
  store.getState().setProjects([project({ id: "p", transcripts })]);
  store.getState().setCurrentProject("p");
  return store;
}

describe("probeUnprobedMedia", () => {
  beforeEach(() => {
    forgetProbedMedia();
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
  });

  it("probes each transcript with media and no facts once, and keeps what it finds", async () => {
    const asked: string[] = [];
    const core = (async (_cmd: string, args: { path: string }) => {
      asked.push(args.path);
      if (args.path === "/m/broken.mov") throw new Error("The media file could not be read.");
      return facts;
    }) as unknown as CoreCall;
    const store = storeWith(
      transcript({ id: "a", mediaFilePath: "/m/a.mov" }),
      transcript({ id: "b", mediaFilePath: "/m/broken.mov" }),
      transcript({ id: "c", mediaFilePath: "" }),
      transcript({
        id: "d",
        mediaFilePath: "/m/d.mov",
        mediaFacts: { ...facts, audioChannels: 1 },
      }),
    );
    await probeUnprobedMedia(store, core);
    await probeUnprobedMedia(store, core);
    expect(asked.sort()).toEqual(["/m/a.mov", "/m/broken.mov"]);
    const kept = store
      .getState()
      .currentProject()!
      .transcripts.map((t) => t.mediaFacts?.audioChannels);
    expect(kept).toEqual([2, undefined, undefined, 1]);
    expect(store.getState().isDirty).toBe(true);
  });

  it("probes a transcript again once its media is linked anew", async () => {
    const core = (async () => facts) as unknown as CoreCall;
    const store = storeWith(transcript({ id: "a", mediaFilePath: "" }));
    await probeUnprobedMedia(store, core);
    store.getState().linkTranscriptMedia("a", "/m/a.mov");
    await probeUnprobedMedia(store, core);
    expect(store.getState().currentProject()!.transcripts[0]!.mediaFacts).toEqual(facts);
  });
});
