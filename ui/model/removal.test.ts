import { describe, expect, it } from "vitest";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../testing/sampleProject";
import { describeRemoval, removalMessage, restoreTranscriptIn } from "./removal";

describe("describeRemoval and removalMessage", () => {
  const shared = soundbite("t1", { id: "same", userSelected: true });
  it.each([
    ["no soundbites, no clips", [], 0, "Removed a.mp4."],
    [
      "one soundbite",
      [soundbiteVersion("t1", { soundbites: [soundbite("t1")] })],
      0,
      "Removed a.mp4 with 1 soundbite.",
    ],
    [
      "a soundbite listed in two versions counts once, stars too",
      [
        soundbiteVersion("t1", { soundbites: [shared, soundbite("t1", { aiSelected: true })] }),
        soundbiteVersion("t1", { soundbites: [shared] }),
      ],
      1,
      "Removed a.mp4 with 2 soundbites (2 starred). 1 clip in the rough cuts still quotes it.",
    ],
    ["clips only", [], 3, "Removed a.mp4. 3 clips in the rough cuts still quote it."],
  ])("%s", (_, versions, clipCount, message) => {
    const n = narrative();
    const clips = n.sections[0]!.clips.map((c, i) => ({
      ...c,
      transcriptId: i < clipCount ? "t1" : "t2",
    }));
    const p = project({
      transcripts: [
        transcript({ id: "t0" }),
        transcript({ id: "t1", soundbiteVersions: versions }),
      ],
      narratives: [{ ...n, sections: [{ ...n.sections[0]!, clips }] }],
    });
    const removed = describeRemoval(p, "t1")!;
    expect(removed.index).toBe(1);
    expect(removalMessage(removed)).toBe(message);
  });

  it("describes nothing for a transcript the project does not hold", () => {
    expect(describeRemoval(project(), "t1")).toBeUndefined();
  });
});

describe("restoreTranscriptIn", () => {
  it.each([
    [0, ["x", "a", "b"]],
    [1, ["a", "x", "b"]],
    [9, ["a", "b", "x"]],
  ])("puts it back at %d, or last when the list got shorter", (index, order) => {
    const p = project({ transcripts: [transcript({ id: "a" }), transcript({ id: "b" })] });
    const back = restoreTranscriptIn(p, transcript({ id: "x" }), index)!;
    expect(back.transcripts.map((t) => t.id)).toEqual(order);
  });
});
