import { describe, expect, it } from "vitest";
import type { Transcript } from "../../model/types";
import { probedFacts } from "../../testing/mediaFacts";
import {
  child,
  childText,
  children,
  parseXml,
  type XmlElement,
} from "../../testing/xmemlStructure";
import { interviewA, selectsA, settings25, tinyNarrative } from "./fixtures/tinyProject";
import { writeRoughCutXml } from "./roughCut";
import { writeTranscriptSelectsXml } from "./selects";

const probed = probedFacts;

function descendants(root: XmlElement, name: string): XmlElement[] {
  const found: XmlElement[] = [];
  const walk = (element: XmlElement) => {
    for (const inner of element.children) {
      if (inner.tagName === name) found.push(inner);
      walk(inner);
    }
  };
  walk(root);
  return found;
}

/** The full definitions of the interview's file, not the references to it or other files. */
function fullFiles(xml: string): XmlElement[] {
  return descendants(parseXml(xml), "file").filter(
    (file) => file.children.length > 0 && childText(file, "name") === "A001.mov",
  );
}

/** Every clip item's in and out points. */
function inAndOut(xml: string): string[] {
  return descendants(parseXml(xml), "clipitem").map(
    (item) => `${childText(item, "in")}-${childText(item, "out")}`,
  );
}

const rough = (transcript: Transcript, frameRate = 25) =>
  writeRoughCutXml(tinyNarrative(), { ...settings25, frameRate }, [transcript], "Cut", false);
const selects = (transcript: Transcript) =>
  writeTranscriptSelectsXml(
    { ...selectsA, mediaFacts: transcript.mediaFacts },
    settings25,
    "Selects",
    {
      offline: false,
      source: "segments",
      includeAiPicks: false,
    },
  );

describe("media facts in timelines", () => {
  it("writes the same documents for probed media without timecode and default sound", () => {
    const plain = { ...interviewA, mediaFacts: probed({}) };
    expect(rough(plain)).toBe(rough(interviewA));
    expect(selects(plain)).toBe(selects(interviewA));
  });

  it.each([
    [
      probed({ startTimecode: { text: "14:09:42:00", rate: 23.976, dropFrame: false } }),
      "14:09:42:00",
      "1223568",
      "NDF",
      "24",
      "TRUE",
    ],
    [
      probed({ startTimecode: { text: "01:00:00;00", rate: 29.97, dropFrame: true } }),
      "01:00:00;00",
      "107892",
      "DF",
      "30",
      "TRUE",
    ],
    [
      probed({ startTimecode: { text: "10:00:00:00", rate: 25, dropFrame: false } }),
      "10:00:00:00",
      "900000",
      "NDF",
      "25",
      "FALSE",
    ],
    [
      probed({ hasVideo: false, timeReferenceSeconds: 51000 }),
      "14:10:00:00",
      "1275000",
      "NDF",
      "25",
      "FALSE",
    ],
  ])("gives every file its start timecode (%#)", (facts, label, frame, format, timebase, ntsc) => {
    const transcript = { ...interviewA, mediaFacts: facts };
    for (const xml of [rough(transcript), selects(transcript)]) {
      const files = fullFiles(xml);
      expect(files.length).toBeGreaterThan(0);
      for (const file of files) {
        const timecode = child(file, "timecode");
        expect(childText(timecode, "string")).toBe(label);
        expect(childText(timecode, "frame")).toBe(frame);
        expect(childText(timecode, "displayformat")).toBe(format);
        expect(childText(child(timecode, "rate"), "timebase")).toBe(timebase);
        expect(childText(child(timecode, "rate"), "ntsc")).toBe(ntsc);
      }
      // Clip in and out points still count from the media's first frame.
      const untimed = xml === rough(transcript) ? rough(interviewA) : selects(interviewA);
      expect(inAndOut(xml)).toEqual(inAndOut(untimed));
    }
  });

  it("declares the sound a file really holds", () => {
    const mono = {
      ...interviewA,
      mediaFacts: probed({ audioChannels: 1, audioSampleRate: 44100 }),
    };
    for (const xml of [rough(mono), selects(mono)]) {
      for (const file of fullFiles(xml)) {
        const audio = child(child(file, "media"), "audio");
        expect(childText(audio, "channelcount")).toBe("1");
        expect(childText(child(audio, "samplecharacteristics"), "samplerate")).toBe("44100");
      }
    }
    // The sequence's own sound stays the timeline's.
    const sequenceAudio = child(child(child(parseXml(rough(mono)), "sequence"), "media"), "audio");
    const format = child(child(sequenceAudio, "format"), "samplecharacteristics");
    expect(childText(format, "samplerate")).toBe("48000");
    expect(children(sequenceAudio, "track").length).toBeGreaterThan(0);
  });
});
