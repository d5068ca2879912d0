// Names reach the timelines from project files made elsewhere, speech-service labels and file
// names: characters XML 1.0 forbids must not make a document an editing application refuses.

import { describe, expect, it } from "vitest";
import type { Narrative, Theme, Transcript } from "../../model/types";
import { parseXml, type XmlElement } from "../../testing/xmemlStructure";
import {
  interviewA,
  selectsA,
  settings25,
  tinyNarrative,
  withSegments,
} from "./fixtures/tinyProject";
import { writeRoughCutXml } from "./roughCut";
import { writeCombinedSelectsXml, writeTranscriptSelectsXml } from "./selects";
import { writeThematicXml } from "./thematic";

// Control characters, the two non-characters, a lone high surrogate (before "!"), a lone low
// one, then an emoji (a valid pair), markup and a tab, which XML allows.
const NAME = "Day\u0001\u0008\u000B\u000C\u000E\u001F \uFFFE\uFFFF \uD83D! \uDE00 😀 & <\t>";
const WRITTEN = "Day\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD \uFFFD\uFFFD \uFFFD! \uFFFD 😀 & <\t>";

const interview: Transcript = {
  ...selectsA,
  sourceFileName: `${NAME}.mov`,
  mediaFilePath: `/media/${NAME}.mov`,
};
const other: Transcript = withSegments(
  { ...interviewA, id: "t2", sourceFileName: "B.mov", mediaFilePath: "/media/B.mov" },
  selectsA.soundbiteVersions[0]?.soundbites ?? [],
);

function roughCut(): Narrative {
  const narrative = tinyNarrative(NAME);
  const [first, second] = narrative.sections;
  if (!first || !second) throw new Error("the tiny narrative has two sections");
  const clips = first.clips.map((clip) => ({ ...clip, sourceFileName: `${NAME}.mov` }));
  return {
    ...narrative,
    sections: [{ ...first, title: NAME, description: NAME, clips }, second],
  };
}

const themes: Theme[] = [
  { name: NAME, segments: [{ transcriptId: "t1", startTime: 12, endTime: 16.5 }] },
];
const segments = { offline: false, source: "segments" as const, includeAiPicks: false };

/** The distinct texts of every name and comment element, sorted. */
function namesIn(root: XmlElement): string[] {
  const found = new Set<string>();
  const walk = (element: XmlElement) => {
    if (element.tagName === "name" || element.tagName === "comment") {
      found.add(element.textContent);
    }
    element.children.forEach(walk);
  };
  walk(root);
  return [...found].sort();
}

describe("timelines from names with characters XML forbids", () => {
  it.each([
    {
      timeline: "rough cut",
      xml: () =>
        writeRoughCutXml(roughCut(), settings25, [interview], `${NAME} - Rough Cut`, false),
      names: ["", "Love & Loss", WRITTEN, `${WRITTEN} - Rough Cut`, `${WRITTEN}.mov`, "A001.mov"],
    },
    {
      timeline: "selects of one interview",
      xml: () => writeTranscriptSelectsXml(interview, settings25, NAME, segments),
      names: [WRITTEN, `${WRITTEN}.mov`],
    },
    {
      timeline: "combined selects",
      xml: () => writeCombinedSelectsXml([interview, other], settings25, NAME, 5, segments),
      names: ["B.mov", WRITTEN, `${WRITTEN}.mov`],
    },
    {
      timeline: "thematic sequence with a slate",
      xml: () =>
        writeThematicXml([interview], themes, settings25, NAME, {
          ...segments,
          slatePaths: new Map([[NAME, `/x/slates/${NAME}.png`]]),
          slateDurationSeconds: 5,
        }),
      names: ["", "Other Clips", WRITTEN, `${WRITTEN} Slate`, `${WRITTEN}.mov`, `${WRITTEN}.png`],
    },
  ])("the $timeline is well-formed and keeps the rest of each name", ({ xml, names }) => {
    expect(namesIn(parseXml(xml()))).toEqual([...names].sort());
  });
});
