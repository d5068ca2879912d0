import { describe, expect, it } from "vitest";
import type { Soundbite, SoundbiteVersion, Transcript } from "../model/types";
import { soundbite, soundbiteVersion, transcript } from "../testing/sampleProject";
import {
  groupSoundbitesByTheme,
  isRaised,
  soundbitesForSource,
  starredSoundbites,
  themeOfSoundbite,
} from "./soundbites";

const sb = (startTime: number, endTime: number, extra: Partial<Soundbite> = {}) =>
  soundbite("t1", { startTime, endTime, durationSeconds: endTime - startTime, ...extra });
const version = (soundbites: Soundbite[], isSegmentBased: boolean): SoundbiteVersion =>
  soundbiteVersion("t1", { soundbites, isSegmentBased });

describe("soundbitesForSource", () => {
  const segments = version([sb(9, 10), sb(1, 2), sb(1, 3)], true);
  const model = version([sb(5, 6), sb(3, 4)], false);

  it.each([
    [
      "segments",
      1,
      [
        [1, 2],
        [1, 3],
        [9, 10],
      ],
    ],
    [
      "ai",
      1,
      [
        [3, 4],
        [5, 6],
      ],
    ],
    ["ai", 0, []],
    [
      "anything else",
      1,
      [
        [1, 2],
        [1, 3],
        [9, 10],
      ],
    ],
  ])("%s with active version %s", (source, active, ranges) => {
    const t = transcript({
      soundbiteVersions: [segments, model],
      activeSoundbiteVersionIndex: active,
    });
    expect(soundbitesForSource(t, source).map((s) => [s.startTime, s.endTime])).toEqual(ranges);
  });

  it("gives nothing without versions", () => {
    const t = { ...transcript(), soundbiteVersions: undefined } as unknown as Transcript;
    expect(soundbitesForSource(t, "segments")).toEqual([]);
  });
});

describe("starredSoundbites", () => {
  it("takes stars of segment versions and the active version, a repeated star once", () => {
    const segments = version([sb(10, 20, { userSelected: true }), sb(30, 40)], true);
    const inactive = version([sb(50, 60, { userSelected: true })], false);
    const active = version(
      [
        sb(11, 21, { userSelected: true }), // 9 s shared of 10: more than 80 %, dropped
        sb(15, 25, { userSelected: true }), // 5 s shared: kept
        sb(31, 39, { aiSelected: true }),
      ],
      false,
    );
    const t = transcript({
      soundbiteVersions: [segments, inactive, active],
      activeSoundbiteVersionIndex: 2,
    });
    const ranges = (list: Soundbite[]) => list.map((s) => [s.startTime, s.endTime]);
    expect(ranges(starredSoundbites(t, false))).toEqual([
      [10, 20],
      [15, 25],
    ]);
    expect(ranges(starredSoundbites(t, true))).toEqual([
      [10, 20],
      [15, 25],
      [31, 39],
    ]);
  });

  it("keeps a star sharing exactly 80 % of the shorter one", () => {
    const t = transcript({
      soundbiteVersions: [
        version([sb(0, 10, { userSelected: true }), sb(2, 12, { userSelected: true })], true),
      ],
    });
    expect(starredSoundbites(t, false)).toHaveLength(2);
  });
});

describe("isRaised", () => {
  it.each([
    ["more than half covered", [11.5, 20], true],
    ["exactly half covered", [12, 16], false],
    ["a star inside the clip covering more than half", [10.5, 13.5], true],
    ["untouched", [14, 16], false],
  ])("%s", (_, [start, end], raised) => {
    const star = sb(start as number, end as number, { userSelected: true });
    expect(isRaised(sb(10, 14), [star])).toBe(raised);
  });
});

describe("themes", () => {
  const a = transcript({
    id: "ta",
    sourceFileName: "b-zweite.mov",
    speakers: [
      { id: "s1", label: "A", name: "Ana", role: "subject" },
      { id: "s2", label: "B", name: "Ivo", role: "interviewer" },
      { id: "s3", label: "C", name: "Eve", role: "subject", excluded: true },
    ],
    soundbiteVersions: [
      version(
        [
          soundbite("ta", { startTime: 30, endTime: 40, speakerId: "s1" }),
          soundbite("ta", { startTime: 0, endTime: 10, speakerId: "s1" }),
          soundbite("ta", { startTime: 10, endTime: 20, speakerId: "s2" }),
          soundbite("ta", { startTime: 20, endTime: 30, speakerId: "s3" }),
          soundbite("ta", { startTime: 50, endTime: 60, speakerId: "gone" }),
        ],
        true,
      ),
    ],
  });
  const b = transcript({
    id: "tb",
    sourceFileName: "Ärger.mov",
    soundbiteVersions: [
      version([soundbite("tb", { startTime: 5, endTime: 9, speakerId: "spk-1" })], true),
    ],
  });
  const themes = [
    { name: "Water", segments: [{ transcriptId: "ta", startTime: 28, endTime: 36 }] },
    {
      name: "Home",
      segments: [
        { transcriptId: "ta", startTime: 0, endTime: 45 },
        { transcriptId: "tb", startTime: 0, endTime: 7 },
      ],
    },
    { name: "Water", segments: [{ transcriptId: "ta", startTime: 50, endTime: 60 }] },
    { name: "Empty", segments: [] },
  ];

  it("names the first theme covering more than half of a clip", () => {
    expect(themeOfSoundbite({ startTime: 30, endTime: 40 }, "ta", themes)).toBe("Water");
    expect(themeOfSoundbite({ startTime: 32, endTime: 40 }, "ta", themes)).toBe("Home");
    expect(themeOfSoundbite({ startTime: 5, endTime: 9 }, "tb", themes)).toBeUndefined();
    expect(themeOfSoundbite({ startTime: 30, endTime: 40 }, "tb", themes)).toBeUndefined();
  });

  it("groups by theme, skipping interviewers and excluded speakers, Other Clips last", () => {
    const groups = groupSoundbitesByTheme([a, b], themes, "segments");
    const shape = groups.map((g) => [
      g.name,
      g.entries.map((e) => `${e.transcript.sourceFileName}@${e.soundbite.startTime}`),
    ]);
    // "Ärger" sorts before "b-zweite" in a locale-aware comparison (not by code point).
    expect(shape).toEqual([
      ["Water", ["b-zweite.mov@30", "b-zweite.mov@50"]],
      ["Home", ["b-zweite.mov@0"]],
      ["Other Clips", ["Ärger.mov@5"]],
    ]);
  });

  it("drops an empty Other Clips group", () => {
    const all = [{ name: "All", segments: [{ transcriptId: "tb", startTime: 0, endTime: 100 }] }];
    expect(groupSoundbitesByTheme([b], all, "segments").map((g) => g.name)).toEqual(["All"]);
  });
});
