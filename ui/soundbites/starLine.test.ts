import { describe, expect, it } from "vitest";
import type { Soundbite, Transcript } from "../model/types";
import { soundbite, soundbiteVersion, transcript } from "../testing/sampleProject";
import { isLineStarred, starLine, type StarredLine } from "./starLine";

const line: StarredLine = {
  speakerId: "spk-2",
  speakerName: "Maria",
  text: "The bakery closed in May.",
  startTime: 12,
  endTime: 14.5,
};

function withBites(
  segmentBites: Partial<Soundbite>[],
  modelBites: Partial<Soundbite>[],
): Transcript {
  const t = transcript({ id: "tr-1" });
  return {
    ...t,
    soundbiteVersions: [
      soundbiteVersion("tr-1", { soundbites: segmentBites.map((b) => soundbite("tr-1", b)) }),
      soundbiteVersion("tr-1", {
        isSegmentBased: false,
        label: "Run",
        soundbites: modelBites.map((b) => soundbite("tr-1", b)),
      }),
    ],
    activeSoundbiteVersionIndex: 1,
  };
}

const span = (startTime: number, endTime: number, more: Partial<Soundbite> = {}) => ({
  startTime,
  endTime,
  durationSeconds: endTime - startTime,
  ...more,
});

describe("starLine", () => {
  it.each<
    [string, "segment" | "active", Partial<Soundbite>[], Partial<Soundbite>[], (number | "new")[]]
  >([
    // The last column: the starred soundbites of the changed version, by start, new for an added one.
    [
      "stars the segment soundbite that covers the line",
      "segment",
      [span(0, 10), span(10, 20)],
      [],
      [10],
    ],
    [
      "stars the shortest of the model's soundbites covering it",
      "active",
      [],
      [span(0, 30), span(11.995, 14.505), span(20, 25)],
      [11.995],
    ],
    [
      "adds the line where none covers it, in time order",
      "active",
      [],
      [span(0, 5), span(13, 20), span(30, 40)],
      ["new"],
    ],
    ["adds the line to an empty version", "active", [], [], ["new"]],
  ])("%s", (_, target, segmentBites, modelBites, starred) => {
    const t = withBites(segmentBites, modelBites);
    const next = starLine(t, target, line, () => "new-id");
    const index = target === "segment" ? 0 : 1;
    const bites = next?.soundbiteVersions[index]?.soundbites ?? [];
    expect(
      bites.filter((b) => b.userSelected).map((b) => (b.id === "new-id" ? "new" : b.startTime)),
    ).toEqual(starred);
    expect(next?.soundbiteVersions[1 - index]).toBe(t.soundbiteVersions[1 - index]);
    expect(bites.map((b) => b.startTime)).toEqual(
      [...bites.map((b) => b.startTime)].sort((a, b) => a - b),
    );
    expect(isLineStarred(next as Transcript, target, line)).toBe(true);
  });

  it("makes the added soundbite from the line and its transcript", () => {
    const next = starLine(withBites([], []), "active", line, () => "new-id");
    expect(next?.soundbiteVersions[1]?.soundbites).toEqual([
      {
        id: "new-id",
        transcriptId: "tr-1",
        sourceFileName: "a.mp4",
        speakerName: "Maria",
        speakerId: "spk-2",
        text: "The bakery closed in May.",
        startTime: 12,
        endTime: 14.5,
        durationSeconds: 2.5,
        aiSelected: false,
        userSelected: true,
      },
    ]);
  });

  it.each([
    ["a line already starred by the editor", span(10, 20, { userSelected: true })],
    ["a line the model picked", span(10, 20, { aiSelected: true })],
  ])("leaves %s as it is", (_, bite) => {
    const t = withBites([bite], []);
    expect(isLineStarred(t, "segment", line)).toBe(true);
    expect(starLine(t, "segment", line, () => "x")).toBeUndefined();
  });

  it("changes nothing without the version asked for", () => {
    const t = { ...transcript(), soundbiteVersions: [], activeSoundbiteVersionIndex: -1 };
    expect(starLine(t, "active", line, () => "x")).toBeUndefined();
    expect(starLine(t, "segment", line, () => "x")).toBeUndefined();
  });
});
