import { describe, expect, it } from "vitest";
import type { Narrative } from "../../model/types";
import {
  child,
  childText,
  children,
  clipItems,
  expectedDocument as expected,
  normalise,
  parseXml,
} from "../../testing/xmemlStructure";
import { clip, interviewA, settings25, tinyNarrative } from "./fixtures/tinyProject";
import { writeRoughCutXml } from "./roughCut";

describe("writeRoughCutXml", () => {
  it("writes the tiny project as expected", () => {
    const xml = writeRoughCutXml(
      tinyNarrative(),
      settings25,
      [interviewA],
      "Flood & Film – Rough Cut",
      false,
    );
    expect(normalise(xml)).toBe(normalise(expected("roughCut.expected.xml")));
  });

  it.each([
    [12.2, 15.9, 12.03, 15.97, 301, 399, 98],
    [12.2, 15.9, 12.02, 15.98, 301, 400, 99],
  ])(
    "a clip %s–%s snapped to %s–%s at 25 fps: in %s, out %s, %s frames long",
    (start, end, wordStart, wordEnd, inFrame, outFrame, length) => {
      const words = [
        { word: "a", startTime: wordStart, endTime: 13, confidence: 1, speakerId: "s" },
        { word: "b", startTime: 15, endTime: wordEnd, confidence: 1, speakerId: "s" },
      ];
      const narrative = tinyNarrative();
      const one: Narrative = {
        ...narrative,
        sections: [
          { ...narrative.sections[0]!, clips: [clip("t1", "A001.mov", "Ana", start, end)] },
        ],
      };
      const xml = writeRoughCutXml(one, settings25, [{ ...interviewA, words }], "Cut", false);
      const [item] = clipItems(parseXml(xml));
      expect([item?.in, item?.out, item?.start, item?.end]).toEqual([inFrame, outFrame, 0, length]);
      expect(childText(child(parseXml(xml), "sequence"), "duration")).toBe(String(length));
    },
  );

  it.each([
    [23.976, "86400"],
    [24, "86400"],
    [25, "90000"],
    [29.97, "108000"],
    [30, "108000"],
  ])(
    "starts its timecode at one hour, its frame the number of that label (%s fps)",
    (fps, frame) => {
      const xml = writeRoughCutXml(
        tinyNarrative(),
        { ...settings25, frameRate: fps },
        [],
        "C",
        true,
      );
      const timecode = child(child(parseXml(xml), "sequence"), "timecode");
      expect(childText(timecode, "string")).toBe("01:00:00:00");
      expect(childText(timecode, "frame")).toBe(frame);
      expect(childText(timecode, "displayformat")).toBe("NDF");
    },
  );

  it("spells the NTSC rates and offline paths", () => {
    const xml = writeRoughCutXml(
      tinyNarrative(),
      { ...settings25, frameRate: 23.976 },
      [],
      "C",
      true,
    );
    expect(xml).toContain("<ntsc>TRUE</ntsc>\n<timebase>24</timebase>");
    // Offline clips carry the file name only.
    expect(xml).toContain("<pathurl>file:///A001.mov</pathurl>");
  });

  it.each([
    [
      false,
      [],
      ["file://localhost/Volumes/Media/Day%201/A001.mov", "file://localhost/m/B%20002.mov"],
    ],
    [
      false,
      ["/m/B 002.mov"],
      ["file://localhost/Volumes/Media/Day%201/A001.mov", "file:///B%20002.mov"],
    ],
    [
      false,
      ["/m/elsewhere.mov"],
      ["file://localhost/Volumes/Media/Day%201/A001.mov", "file://localhost/m/B%20002.mov"],
    ],
    [true, ["/m/B 002.mov"], ["file:///A001.mov", "file:///B%20002.mov"]],
  ])(
    "with the option %s and %j missing, writes only the missing media offline",
    (offline, missing, pathurls) => {
      const interviewB = {
        ...interviewA,
        id: "t-gone",
        sourceFileName: "B 002.mov",
        mediaFilePath: "/m/B 002.mov",
      };
      const xml = writeRoughCutXml(
        tinyNarrative(),
        settings25,
        [interviewA, interviewB],
        "C",
        offline,
        new Set(missing),
      );
      expect([...xml.matchAll(/<pathurl>(.*?)<\/pathurl>/g)].map((m) => m[1])).toEqual(pathurls);
    },
  );

  it("puts each speaker on a track pair of its own", () => {
    const xml = writeRoughCutXml(
      tinyNarrative(),
      { ...settings25, multiTrackExport: true },
      [interviewA],
      "C",
      false,
    );
    const root = parseXml(xml);
    const items = clipItems(root);
    expect(items.map((i) => [i.id, i.kind, i.track, i.start])).toEqual([
      ["clip-v1-001", "video", 1, 0],
      ["clip-v1-003", "video", 1, 161],
      ["clip-v2-002", "video", 2, 98],
      ["clip-a1-001", "audio", 1, 0],
      ["clip-a1-003", "audio", 1, 161],
      ["clip-a2-002", "audio", 2, 98],
    ]);
    const outputs = child(child(child(child(root, "sequence"), "media"), "audio"), "outputs");
    expect(children(outputs, "group").map((g) => childText(g, "index"))).toEqual(["1", "2"]);
  });

  it("writes one speaker per track exactly as one track pair", () => {
    const narrative = tinyNarrative("Ana");
    const single = writeRoughCutXml(narrative, settings25, [interviewA], "C", false);
    const multi = writeRoughCutXml(
      narrative,
      { ...settings25, multiTrackExport: true },
      [interviewA],
      "C",
      false,
    );
    expect(multi).toBe(single);
  });

  it("marks sections of the same title at their own starts", () => {
    const narrative = tinyNarrative();
    const twice: Narrative = {
      ...narrative,
      sections: narrative.sections.map((s) => ({ ...s, title: "Same" })),
    };
    const sequence = child(
      parseXml(writeRoughCutXml(twice, settings25, [interviewA], "C", false)),
      "sequence",
    );
    expect(
      children(sequence, "marker").map((m) => [childText(m, "name"), childText(m, "in")]),
    ).toEqual([
      ["Same", "0"],
      ["Same", "161"],
    ]);
  });

  it("writes an empty narrative as one empty track pair", () => {
    const empty: Narrative = { ...tinyNarrative(), sections: [] };
    for (const multiTrackExport of [false, true]) {
      const root = parseXml(
        writeRoughCutXml(empty, { ...settings25, multiTrackExport }, [], "C", false),
      );
      const media = child(child(root, "sequence"), "media");
      expect(children(child(media, "video"), "track")).toHaveLength(1);
      expect(children(child(media, "audio"), "track")).toHaveLength(1);
      expect(childText(child(root, "sequence"), "duration")).toBe("0");
    }
  });
});
