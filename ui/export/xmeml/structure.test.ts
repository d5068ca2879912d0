// Every writer's output for generated projects of 1 and 10 hours, parsed and checked for what a
// golden file cannot show: in/out on whole words, tracks without overlaps, a rough cut without
// gaps, links and file definitions that resolve, and a duration that ends with the last item.

import { describe, expect, it, vi } from "vitest";
import { addExportMaterial } from "../../../bench/ui/exportMaterial";
import { generateProject } from "../../../bench/ui/generate";
import type { ProjectSettings } from "../../model/types";
import { checkTimelineStructure } from "../../testing/xmemlStructure";
import { writeRoughCutXml } from "./roughCut";
import { writeCombinedSelectsXml, writeTranscriptSelectsXml } from "./selects";
import { writeThematicXml } from "./thematic";

vi.setConfig({ testTimeout: 120_000 });

// Every rate on the short project; the long one (a few MB per document) at the NTSC film rate.
const projects = [
  { hours: 1, rates: [23.976, 25, 29.97] },
  { hours: 10, rates: [23.976] },
].map((p) => ({ ...p, ...addExportMaterial(generateProject(p.hours)) }));

describe.each(projects)("a generated $hours h project", ({ project, narrative, themes, rates }) => {
  const { transcripts } = project;

  it.each(rates)("rough cut at %s fps, one pair and per speaker", (frameRate) => {
    for (const multiTrackExport of [false, true]) {
      const settings: ProjectSettings = { ...project.settings, frameRate, multiTrackExport };
      const xml = writeRoughCutXml(narrative, settings, transcripts, "Rough Cut", false);
      expect(checkTimelineStructure(xml, { frameRate, transcripts, gapless: true })).toEqual([]);
    }
  });

  it.each(rates)("selects of every interview and combined at %s fps", (frameRate) => {
    const settings = { ...project.settings, frameRate };
    const check = (xml: string) =>
      expect(checkTimelineStructure(xml, { frameRate, transcripts, gapless: false })).toEqual([]);
    for (const source of ["segments", "ai"] as const) {
      const options = { offline: false, source, includeAiPicks: source === "ai" };
      check(writeCombinedSelectsXml(transcripts, settings, "Combined", 5, options));
      for (const transcript of transcripts.slice(0, 2)) {
        check(writeTranscriptSelectsXml(transcript, settings, "Selects", options));
      }
    }
  });

  it.each(rates)("thematic sequence with and without slates at %s fps", (frameRate) => {
    const settings = { ...project.settings, frameRate };
    const slatePaths = new Map(themes.map((t) => [t.name, `/home/editor/slates/${t.name}.png`]));
    for (const withSlates of [false, true]) {
      const xml = writeThematicXml(transcripts, themes, settings, "Thematic", {
        offline: true,
        source: "ai",
        includeAiPicks: true,
        slatePaths: withSlates ? slatePaths : undefined,
        slateDurationSeconds: 5,
      });
      expect(checkTimelineStructure(xml, { frameRate, transcripts, gapless: false })).toEqual([]);
    }
  });
});

describe("the structure check itself", () => {
  const { project, narrative } = addExportMaterial(generateProject(0.25), 20);
  const settings = { ...project.settings, multiTrackExport: false };
  const xml = writeRoughCutXml(narrative, settings, project.transcripts, "Cut", false);
  const options = { frameRate: settings.frameRate, transcripts: project.transcripts };
  const check = (text: string) => checkTimelineStructure(text, { ...options, gapless: true });

  it("passes the writer's document and reports each kind of fault", () => {
    expect(check(xml)).toEqual([]);
    const firstIn = /<\/duration>\n<in>(\d+)<\/in>/.exec(xml)?.[1] ?? "";
    const faults: [string, string, RegExp][] = [
      ["an in-point off its word", `</duration>\n<in>${firstIn}</in>`, /no word start/],
      ["a broken link", "<linkclipref>clip-a1-002</linkclipref>", /link to missing/],
      ["a longer sequence", "<duration>", /duration \d+, last item ends/],
    ];
    const replacements = [
      `</duration>\n<in>${Number(firstIn) + 1}</in>`,
      "<linkclipref>clip-a1-999</linkclipref>",
      "<duration>9",
    ];
    faults.forEach(([, from, message], index) => {
      expect(check(xml.replace(from, replacements[index] as string))).toEqual(
        expect.arrayContaining([expect.stringMatching(message)]),
      );
    });
  });

  it("finds overlaps, gaps and misplaced file definitions", () => {
    const items = [...xml.matchAll(/<start>(\d+)<\/start>\n<end>(\d+)<\/end>/g)];
    const second = items[1] as RegExpMatchArray;
    const overlap = xml.replace(
      second[0],
      `<start>${Number(second[1]) - 1}</start>\n<end>${second[2]}</end>`,
    );
    expect(check(overlap)).toEqual(expect.arrayContaining([expect.stringMatching(/overlaps/)]));
    const gap = xml.replace(
      second[0],
      `<start>${Number(second[1]) + 1}</start>\n<end>${second[2]}</end>`,
    );
    expect(check(gap)).toEqual(expect.arrayContaining([expect.stringMatching(/gap from/)]));
    const reference = /<file id="(file-\d+)"\/>/.exec(xml) as RegExpExecArray;
    const full = new RegExp(`<file id="${reference[1]}">[\\s\\S]*?</file>`).exec(xml)?.[0] ?? "";
    const swapped = xml.replace(full, `<file id="${reference[1]}"/>`);
    expect(checkTimelineStructure(swapped, { ...options, gapless: true })).toEqual(
      expect.arrayContaining([expect.stringMatching(/used before its definition/)]),
    );
  });
});
