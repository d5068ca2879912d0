import { describe, expect, it } from "vitest";
import type { Transcript } from "../model/types";
import { readEdl } from "../testing/edlReader";
import { parseXml } from "../testing/xmemlStructure";
import { writeEdl } from "./text/edl";
import { interviewA, selectsA, settings25, tinyNarrative } from "./xmeml/fixtures/tinyProject";
import { writeRoughCutXml } from "./xmeml/roughCut";
import { writeTranscriptSelectsXml } from "./xmeml/selects";

// A subtitle import that was given no media file.
const imported: Transcript = { ...interviewA, sourceFileName: "interview.srt", mediaFilePath: "" };
const importedSelects: Transcript = {
  ...selectsA,
  sourceFileName: "interview.srt",
  mediaFilePath: "",
};

const pathUrls = (xml: string) =>
  [...xml.matchAll(/<pathurl>([^<]*)<\/pathurl>/g)].map((m) => m[1]);

describe("transcripts without media in exports", () => {
  it("are offline clips named after the transcript in both timeline versions", () => {
    for (const xml of [
      writeRoughCutXml(tinyNarrative(), settings25, [imported], "Cut", false),
      writeTranscriptSelectsXml(importedSelects, settings25, "Selects", {
        offline: false,
        source: "segments",
        includeAiPicks: false,
      }),
    ]) {
      parseXml(xml);
      expect(pathUrls(xml)).toContain("file:///interview");
      for (const url of pathUrls(xml)) {
        expect(url).not.toMatch(/\.srt$/);
        expect(url).not.toBe("file://localhost/");
      }
      expect(xml).toContain("<name>interview</name>");
      expect(xml).not.toContain("interview.srt");
    }
  });

  it("are offline sources of that name in the edit decision list", () => {
    const text = writeEdl(tinyNarrative(), settings25, "Cut", [imported]);
    const first = readEdl(text, 25).events[0]!;
    expect(first.reel).toBe("INTERVIE");
    expect(text).toContain("* FROM CLIP NAME: interview\n");
    expect(text).not.toContain("interview.srt");
  });

  it("keep their linked media once it is linked", () => {
    const linked = { ...imported, mediaFilePath: "/media/u/Drive/interview.mov" };
    const xml = writeRoughCutXml(tinyNarrative(), settings25, [linked], "Cut", false);
    expect(pathUrls(xml)).toContain("file://localhost/media/u/Drive/interview.mov");
  });
});
