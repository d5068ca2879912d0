import { describe, expect, it } from "vitest";
import type { Transcript } from "../../model/types";
import {
  child,
  childNumber,
  clipItems,
  expectedDocument,
  normalise,
  parseXml,
} from "../../testing/xmemlStructure";
import {
  bite,
  interviewA,
  selectsA,
  selectsC,
  settings25,
  withSegments,
} from "./fixtures/tinyProject";
import { writeCombinedSelectsXml, writeTranscriptSelectsXml } from "./selects";

const segments = { offline: false, source: "segments" as const, includeAiPicks: false };

describe("writeTranscriptSelectsXml", () => {
  it("writes the tiny interview as expected", () => {
    const xml = writeTranscriptSelectsXml(selectsA, settings25, "A001 - Segments", segments);
    expect(normalise(xml)).toBe(normalise(expectedDocument("transcriptSelects.expected.xml")));
  });

  it("raises a clip starred over more than half, leaving its hole; exactly half stays", () => {
    const transcript = withSegments(interviewA, [
      bite(interviewA, 0, 4),
      bite(interviewA, 4, 8),
      bite(interviewA, 8, 12),
      // Starred passages of another version: 5 to 8 covers 3 s of the second, 10 to 14 covers
      // exactly half of the third.
    ]);
    const stars = {
      ...transcript.soundbiteVersions[0]!,
      id: "model",
      isSegmentBased: false,
      soundbites: [
        bite(interviewA, 5, 8, { userSelected: true }),
        bite(interviewA, 10, 14, { userSelected: true }),
      ],
    };
    const both: Transcript = {
      ...transcript,
      soundbiteVersions: [transcript.soundbiteVersions[0]!, stars],
      activeSoundbiteVersionIndex: 1,
    };
    const items = clipItems(parseXml(writeTranscriptSelectsXml(both, settings25, "S", segments)));
    expect(items.map((i) => [i.id, i.start, i.end])).toEqual([
      ["v1-clip-0", 0, 100],
      ["v1-clip-1", 200, 300],
      ["v2-clip-0", 100, 200],
      ["a1-clip-0", 0, 100],
      ["a1-clip-1", 200, 300],
      ["a2-clip-0", 100, 200],
    ]);
  });

  it("counts the model's picks only when asked to", () => {
    const raised = (includeAiPicks: boolean) =>
      clipItems(
        parseXml(
          writeTranscriptSelectsXml(selectsC, settings25, "S", { ...segments, includeAiPicks }),
        ),
      ).filter((i) => i.track === 2).length;
    expect(raised(false)).toBe(0);
    expect(raised(true)).toBe(2);
  });
});

describe("writeCombinedSelectsXml", () => {
  it("writes two interviews with a gap as expected", () => {
    const xml = writeCombinedSelectsXml(
      [selectsA, selectsC],
      settings25,
      "Flood - Combined Segments",
      5,
      segments,
    );
    expect(normalise(xml)).toBe(normalise(expectedDocument("combinedSelects.expected.xml")));
  });

  it("puts the gap between interviews only, not after the last or for one without clips", () => {
    const one = (id: string) =>
      withSegments({ ...interviewA, id, words: [] }, [bite({ ...interviewA, id }, 0, 2)]);
    const empty = { ...interviewA, id: "none", soundbiteVersions: [] };
    const xml = writeCombinedSelectsXml(
      [empty, one("x"), empty, one("y"), one("z"), empty],
      settings25,
      "C",
      5,
      segments,
    );
    const items = clipItems(parseXml(xml)).filter((i) => i.kind === "video");
    // Three 2-second clips and two 5-second gaps: 16 s.
    expect(items.map((i) => [i.start, i.end])).toEqual([
      [0, 50],
      [175, 225],
      [350, 400],
    ]);
    expect(childNumber(child(parseXml(xml), "sequence"), "duration")).toBe(400);
  });

  it("numbers master clips in the order V1, A1, V2, A2 first use them", () => {
    // The first interview's only clip is raised: it is first met on V2, after the second's V1.
    const starredOnly = withSegments({ ...interviewA, id: "first" }, [
      bite({ ...interviewA, id: "first" }, 0, 2, { userSelected: true }),
    ]);
    const xml = writeCombinedSelectsXml([starredOnly, selectsC], settings25, "C", 0, segments);
    const ids = clipItems(parseXml(xml)).map((i) => [
      i.id,
      child(i.element, "masterclipid").textContent,
    ]);
    expect(ids).toEqual([
      ["v1-clip-0", "mc-1"],
      ["v2-clip-0", "mc-2"],
      ["a1-clip-0", "mc-1"],
      ["a2-clip-0", "mc-2"],
    ]);
  });
});
