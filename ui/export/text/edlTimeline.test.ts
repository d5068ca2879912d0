// The edit decision list and the rough-cut timeline must take the same frames from every
// source, or a conform from one and the other disagree.

import { describe, expect, it } from "vitest";
import type { Clip, Narrative, Transcript, Word } from "../../model/types";
import { readEdl } from "../../testing/edlReader";
import { child, childNumber, parseXml, type XmlElement } from "../../testing/xmemlStructure";
import { transcript } from "../../testing/sampleProject";
import { writeRoughCutXml } from "../xmeml/roughCut";
import { writeEdl } from "./edl";

/** A small deterministic generator (mulberry32), so a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generatedProject(seed: number): { narrative: Narrative; transcripts: Transcript[] } {
  const next = random(seed);
  const transcripts: Transcript[] = [];
  for (let i = 0; i < 3; i++) {
    const words: Word[] = [];
    let time = next();
    while (time < 3000) {
      const length = 0.1 + next() * 0.7;
      words.push({
        word: "w",
        startTime: time,
        endTime: time + length,
        confidence: 1,
        speakerId: "s",
      });
      time += length + next() * 0.4;
    }
    // One interview without words: its clips keep their own times.
    transcripts.push(
      transcript({
        id: `g${i}`,
        sourceFileName: `Interview_0${i + 1}.mov`,
        mediaFilePath: `/media/Interview_0${i + 1}.mov`,
        words: i === 2 ? [] : words,
        durationSeconds: 3000,
      }),
    );
  }
  const sections = [0, 1, 2].map((s) => {
    const clips: Clip[] = [];
    for (let c = 0; c < 8; c++) {
      const source = transcripts[Math.floor(next() * 3)] as Transcript;
      const startTime = next() * 2900;
      const endTime = startTime + 1 + next() * 30;
      clips.push({
        id: `c${s}-${c}`,
        transcriptId: source.id,
        sourceFileName: source.sourceFileName,
        speakerName: `Speaker ${c % 2}`,
        quoteText: "q",
        startTime,
        endTime,
        rationale: "",
        durationSeconds: endTime - startTime,
        highlighted: false,
      });
    }
    return {
      id: `s${s}`,
      title: `S${s}`,
      description: "",
      editorialRationale: "",
      clips,
      durationSeconds: 0,
    };
  });
  const narrative: Narrative = {
    id: "n",
    createdAt: "2026-03-04T05:06:07.000Z",
    sections,
    totalDurationSeconds: 0,
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
  };
  return { narrative, transcripts };
}

function videoClipItems(xml: string): XmlElement[] {
  const video = child(child(child(parseXml(xml), "sequence"), "media"), "video");
  const items = video.children
    .filter((element) => element.tagName === "track")
    .flatMap((track) => track.children.filter((element) => element.tagName === "clipitem"));
  // Clip item ids end in the clip's number across the narrative.
  return items.sort((a, b) => (a.attributes.id ?? "").localeCompare(b.attributes.id ?? ""));
}

describe("edit decision list against the rough-cut timeline", () => {
  it.each([23.976, 24, 25, 29.97, 30])("takes the timeline's source frames at %s fps", (rate) => {
    for (const seed of [1, 2, 3]) {
      const { narrative, transcripts } = generatedProject(seed * 100 + Math.round(rate));
      const settings = {
        frameRate: rate,
        resolution: { width: 1920, height: 1080 },
        multiTrackExport: false,
      };
      const events = readEdl(
        writeEdl(narrative, settings, "T", transcripts),
        Math.round(rate),
      ).events;
      const items = videoClipItems(writeRoughCutXml(narrative, settings, transcripts, "T", false));
      expect(events).toHaveLength(24);
      expect(items).toHaveLength(24);
      events.forEach((event, index) => {
        const item = items[index] as XmlElement;
        expect([event.sourceIn, event.sourceOut]).toEqual([
          childNumber(item, "in"),
          childNumber(item, "out"),
        ]);
        // Same lengths on the record side as on the timeline.
        expect(event.recordOut - event.recordIn).toBe(
          childNumber(item, "end") - childNumber(item, "start"),
        );
      });
    }
  });
});
