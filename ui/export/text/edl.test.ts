import { describe, expect, it } from "vitest";
import type { Clip, Narrative, ProjectSettings, Transcript } from "../../model/types";
import { labelToFrames, readEdl } from "../../testing/edlReader";
import { writeEdl } from "./edl";
import { interview1, interview2, riverNarrative } from "./fixtures/riverFilm";
import { ReelTable, reelName } from "./reels";
import { edlTimecode, edlTimecodeMode } from "./timecode";

const settingsAt = (frameRate: number): ProjectSettings => ({
  frameRate,
  resolution: { width: 1920, height: 1080 },
  multiTrackExport: false,
});
const transcripts = [interview1, interview2];

describe("writeEdl", () => {
  it("writes the rough cut at 25 fps with frame-exact times and distinct reels", () => {
    expect(writeEdl(riverNarrative, settingsAt(25), "River Film - Rough Cut", transcripts)).toBe(
      [
        "TITLE: River Film - Rough Cut",
        "FCM: NON-DROP FRAME",
        "",
        "001  INTERVIE AA/V  C        00:00:10:00 00:00:12:00 01:00:00:00 01:00:02:00",
        "* FROM CLIP NAME: Interview_01.mov",
        "* SPEAKER: Mara",
        "",
        "002  INTER002 AA/V  C        00:01:00:01 00:01:01:00 01:00:02:00 01:00:02:24",
        "* FROM CLIP NAME: Interview_02.mov",
        "* SPEAKER: Joe",
        "",
        "003  A        AA/V  C        00:00:05:00 00:00:06:13 01:00:02:24 01:00:04:12",
        "* FROM CLIP NAME: a.mov",
        "* SPEAKER: Ana",
        "",
      ].join("\n"),
    );
  });

  it("writes drop-frame labels at 29.97", () => {
    expect(writeEdl(riverNarrative, settingsAt(29.97), "River Film - Rough Cut", transcripts)).toBe(
      [
        "TITLE: River Film - Rough Cut",
        "FCM: DROP FRAME",
        "",
        "001  INTERVIE AA/V  C        00:00:10;00 00:00:12;00 01:00:00;00 01:00:02;00",
        "* FROM CLIP NAME: Interview_01.mov",
        "* SPEAKER: Mara",
        "",
        "002  INTER002 AA/V  C        00:00:59;29 00:01:01;00 01:00:02;00 01:00:02;29",
        "* FROM CLIP NAME: Interview_02.mov",
        "* SPEAKER: Joe",
        "",
        "003  A        AA/V  C        00:00:05;00 00:00:06;15 01:00:02;29 01:00:04;14",
        "* FROM CLIP NAME: a.mov",
        "* SPEAKER: Ana",
        "",
      ].join("\n"),
    );
  });

  it.each([
    [23.976, "FCM: NON-DROP FRAME", "01:00:00:00"],
    [24, "FCM: NON-DROP FRAME", "01:00:00:00"],
    [30, "FCM: NON-DROP FRAME", "01:00:00:00"],
    [29.97, "FCM: DROP FRAME", "01:00:00;00"],
  ])("at %s heads the list %s and records from %s", (rate, fcm, first) => {
    const lines = writeEdl(riverNarrative, settingsAt(rate), "T", transcripts).split("\n");
    expect(lines[1]).toBe(fcm);
    expect(lines[3]?.split(" ").at(-2)).toBe(first);
  });

  it("ends with a line feed even without clips", () => {
    const empty: Narrative = { ...riverNarrative, sections: [] };
    expect(writeEdl(empty, settingsAt(25), "T", [])).toBe("TITLE: T\nFCM: NON-DROP FRAME\n");
  });
});

describe("drop-frame labels", () => {
  const df = edlTimecodeMode(29.97);
  it.each([
    [0, "00:00:00;00"],
    [1799, "00:00:59;29"],
    [1800, "00:01:00;02"],
    [3597, "00:01:59;29"],
    [3598, "00:02:00;02"],
    [17981, "00:09:59;29"],
    [17982, "00:10:00;00"],
    [17983, "00:10:00;01"],
    [107892, "01:00:00;00"],
  ])("frame %i reads %s and back", (frames, label) => {
    expect(edlTimecode(frames, df)).toBe(label);
    expect(labelToFrames(label, 30)).toBe(frames);
  });

  it("counts 24 labels a second at 23.976", () => {
    expect(edlTimecode(86400, edlTimecodeMode(23.976))).toBe("01:00:00:00");
    expect(edlTimecode(1439, edlTimecodeMode(23.976))).toBe("00:00:59:23");
  });
});

describe("reels", () => {
  it.each([
    ["interview_take-2.mov", "INTERVIE"],
    ["a.mov", "A       "],
    ["Day 1.final.mxf", "DAY1FINA"],
    ["clip", "CLIP    "],
  ])("%s has the reel %j", (name, reel) => {
    expect(reelName(name)).toBe(reel);
  });

  it("numbers later files whose reel is taken, once per file", () => {
    const table = new ReelTable();
    expect(table.reelFor("/m/Interview_01.mov", "Interview_01.mov")).toBe("INTERVIE");
    expect(table.reelFor("/m/Interview_02.mov", "Interview_02.mov")).toBe("INTER002");
    expect(table.reelFor("/m/Interview_01.mov", "Interview_01.mov")).toBe("INTERVIE");
    expect(table.reelFor("/n/Interview_01.mov", "Interview_01.mov")).toBe("INTER003");
    expect(table.reelFor("/m/b.mov", "b.mov")).toBe("B       ");
    expect(table.reelFor("/n/b.mov", "b.mov")).toBe("B002    ");
  });

  it("gives each file without an ASCII letter or digit a fallback reel of its own", () => {
    const table = new ReelTable();
    expect(table.reelFor("/m/REEL002.mov", "REEL002.mov")).toBe("REEL002 ");
    expect(table.reelFor("/m/日本.mov", "日本.mov")).toBe("REEL001 ");
    expect(table.reelFor("/m/—.wav", "—.wav")).toBe("REEL003 ");
    expect(table.reelFor("/m/日本.mov", "日本.mov")).toBe("REEL001 ");
    expect(table.reelFor("/m/.mov", ".mov")).toBe("MOV     ");
    expect(table.reelFor("/m/REEL001.mov", "REEL001.mov")).toBe("REEL0002");
  });
});

describe("written lists read back", () => {
  it("records end to end with equal source and record lengths at every rate", () => {
    for (const rate of [23.976, 24, 25, 29.97, 30]) {
      const timebase = Math.round(rate);
      const list = readEdl(writeEdl(riverNarrative, settingsAt(rate), "T", transcripts), timebase);
      expect(list.dropFrame).toBe(rate === 29.97);
      const events = list.events;
      expect(events).toHaveLength(3);
      expect(events[0]?.recordIn).toBe(rate === 29.97 ? 107892 : 3600 * timebase);
      events.forEach((event, index) => {
        expect(event.number).toBe(index + 1);
        expect(event.recordOut - event.recordIn).toBe(event.sourceOut - event.sourceIn);
        if (index > 0) expect(event.recordIn).toBe(events[index - 1]?.recordOut);
      });
    }
  });

  it("begins an event that starts inside a word at that word's start", () => {
    // The first clip starts at 10.25 s, inside "We" (10–10.5 s); its last word ends at 12 s.
    const events = readEdl(writeEdl(riverNarrative, settingsAt(25), "T", transcripts), 25).events;
    expect(riverNarrative.sections[0]?.clips[0]?.startTime).toBe(10.25);
    expect([events[0]?.sourceIn, events[0]?.sourceOut]).toEqual([250, 300]);
  });

  it("puts the source side in the media's own start timecode, the record side unchanged", () => {
    const camera: Transcript = {
      ...interview1,
      mediaFacts: {
        durationSeconds: 120,
        hasVideo: true,
        frameRate: 23.976,
        startTimecode: { text: "14:09:42:00", rate: 23.976, dropFrame: false },
        timeReferenceSeconds: null,
        audioChannels: 1,
        audioSampleRate: 48000,
      },
    };
    const plain = readEdl(writeEdl(riverNarrative, settingsAt(23.976), "T", transcripts), 24);
    const timed = readEdl(
      writeEdl(riverNarrative, settingsAt(23.976), "T", [camera, interview2]),
      24,
    );
    const start = labelToFrames("14:09:42:00", 24);
    // Only the first and third events come from the camera file.
    expect(timed.events.map((event) => event.sourceIn)).toEqual([
      start + plain.events[0]!.sourceIn,
      plain.events[1]!.sourceIn,
      plain.events[2]!.sourceIn,
    ]);
    expect(timed.events[0]!.sourceOut).toBe(start + plain.events[0]!.sourceOut);
    expect(timed.events.map((event) => [event.recordIn, event.recordOut])).toEqual(
      plain.events.map((event) => [event.recordIn, event.recordOut]),
    );

    // A drop-frame camera keeps its ";" labels in a 25 fps list.
    const ntsc: Transcript = {
      ...camera,
      mediaFacts: {
        ...camera.mediaFacts!,
        startTimecode: { text: "01:00:00;00", rate: 29.97, dropFrame: true },
      },
    };
    const text = writeEdl(riverNarrative, settingsAt(25), "T", [ntsc, interview2]);
    expect(text).toContain("FCM: NON-DROP FRAME");
    // 10 s and 12 s into the file at 29.97: 300 and 360 frames after 01:00:00;00.
    expect(text).toContain(" 01:00:10;00 01:00:12;00 01:00:00:00 01:00:02:00\n");
  });

  it("keeps a transcript without words at the clip's own times", () => {
    const bare: Transcript = { ...interview1, words: [] };
    const events = readEdl(writeEdl(riverNarrative, settingsAt(25), "T", [bare]), 25).events;
    // 10.25 s and 11.75 s at 25 fps: 256.25 → 256 and 293.75 → 294.
    expect([events[0]?.sourceIn, events[0]?.sourceOut]).toEqual([256, 294]);
  });
});

describe("names that hold line breaks and other controls", () => {
  // An event line the reader would count, as a name from elsewhere might carry it.
  const EVENT = "002  AX       AA/V  C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:00:01";

  /** The river narrative with its first clip changed. */
  const withFirstClip = (change: Partial<Clip>): Narrative => {
    const [opening, ...rest] = riverNarrative.sections;
    if (!opening) throw new Error("the river narrative has sections");
    const [first, ...others] = opening.clips;
    const clips = [{ ...(first as Clip), ...change }, ...others];
    return { ...riverNarrative, sections: [{ ...opening, clips }, ...rest] };
  };

  const plainComments = [
    "* FROM CLIP NAME: Interview_01.mov",
    "* SPEAKER: Mara",
    "* FROM CLIP NAME: Interview_02.mov",
    "* SPEAKER: Joe",
    "* FROM CLIP NAME: a.mov",
    "* SPEAKER: Ana",
  ];

  it.each([
    {
      what: "a speaker name with an FCM line",
      title: "River Film - Rough Cut",
      change: { speakerName: "A\nFCM: DROP FRAME" },
      readTitle: "River Film - Rough Cut",
      comment: [1, "* SPEAKER: A FCM: DROP FRAME"],
    },
    {
      what: "a file name with an event after CR LF",
      title: "River Film - Rough Cut",
      change: { sourceFileName: `Interview_01.mov\r\n${EVENT}` },
      readTitle: "River Film - Rough Cut",
      comment: [0, `* FROM CLIP NAME: Interview_01.mov ${EVENT}`],
    },
    {
      what: "a project title with an FCM line and an event",
      title: `River\nFCM: DROP FRAME\n${EVENT} - Rough Cut`,
      change: {},
      readTitle: `River FCM: DROP FRAME ${EVENT} - Rough Cut`,
      comment: [0, "* FROM CLIP NAME: Interview_01.mov"],
    },
  ] as const)("$what keeps exactly the list's events", ({ title, change, readTitle, comment }) => {
    const text = writeEdl(withFirstClip(change), settingsAt(25), title, transcripts);
    const list = readEdl(text, 25);
    expect(list.title).toBe(readTitle);
    expect(list.fcmLines).toEqual(["FCM: NON-DROP FRAME"]);
    expect(list.events.map((event) => [event.number, event.reel])).toEqual([
      [1, "INTERVIE"],
      [2, "INTER002"],
      [3, "A       "],
    ]);
    const comments = [...plainComments];
    comments[comment[0]] = comment[1];
    expect(list.comments).toEqual(comments);
  });

  it.each([
    ["CR", "\r"],
    ["VT", "\u000B"],
    ["FF", "\u000C"],
    ["NEL", "\u0085"],
    ["U+2028", "\u2028"],
    ["U+2029", "\u2029"],
    ["NUL", "\u0000"],
    ["tab", "\t"],
    ["ESC", "\u001B"],
    ["DEL", "\u007F"],
    ["CSI", "\u009B"],
  ])("a speaker name with %s before an event line keeps it on the comment", (_, control) => {
    const narrative = withFirstClip({ speakerName: `Mara${control}${EVENT}` });
    const text = writeEdl(narrative, settingsAt(25), "T", transcripts);
    const list = readEdl(text, 25);
    expect(list.events).toHaveLength(3);
    expect(list.comments[1]).toBe(`* SPEAKER: Mara ${EVENT}`);
    expect(text.split("\n")[5]).toBe(`* SPEAKER: Mara ${EVENT}`);
  });

  it("cuts free text after 255 code points, never inside an emoji", () => {
    const longName = `${"n".repeat(250)}.mov${"😀".repeat(3)}`;
    const longSpeaker = `${"s".repeat(254)}😀😀`;
    const narrative = withFirstClip({ sourceFileName: longName, speakerName: longSpeaker });
    const lines = writeEdl(narrative, settingsAt(25), "t".repeat(300), transcripts).split("\n");
    expect(lines[0]).toBe(`TITLE: ${"t".repeat(255)}`);
    expect(lines[4]).toBe(`* FROM CLIP NAME: ${"n".repeat(250)}.mov😀`);
    expect(lines[5]).toBe(`* SPEAKER: ${"s".repeat(254)}😀`);
  });

  it("keeps a 255-code-point file name whole", () => {
    const name = `${"é".repeat(123)}${"😀".repeat(128)}.mov`;
    const lines = writeEdl(withFirstClip({ sourceFileName: name }), settingsAt(25), "T", []).split(
      "\n",
    );
    expect(lines[4]).toBe(`* FROM CLIP NAME: ${name}`);
  });
});
