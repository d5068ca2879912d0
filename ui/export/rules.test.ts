import { describe, expect, it } from "vitest";
import type { Word } from "../model/types";
import { framesAt, timelineRate } from "./frames";
import { mediaPathUrl } from "./paths";
import { slatePaths, slateStem, layoutSlate } from "./slateLayout";
import { snapToWords } from "./words";
import { escapeXml } from "./xml";

describe("rate rules", () => {
  it.each([
    [23.976, "TRUE", 24, 86314],
    [29.97, "TRUE", 30, 107892],
    [24, "FALSE", 24, 86400],
    [25, "FALSE", 25, 90000],
    [30, "FALSE", 30, 108000],
  ])("%s fps: ntsc %s, timebase %s, an hour is %s frames", (fps, ntsc, timebase, hour) => {
    const rate = timelineRate(fps);
    expect(rate).toEqual({ frameRate: fps, ntsc, timebase });
    expect(framesAt(rate, 3600)).toBe(hour);
  });

  it.each([
    [10, 23.976, 240],
    [12.03, 25, 301],
    [15.97, 25, 399],
    [12.02, 25, 301],
    [15.98, 25, 400],
    [0.58, 25, 15],
  ])("%s s at %s fps → %s frames (halves up)", (seconds, fps, frames) => {
    expect(framesAt(timelineRate(fps), seconds)).toBe(frames);
  });
});

describe("escapeXml", () => {
  it.each([
    ["Love & Loss: Part 2", "Love &amp; Loss: Part 2"],
    [`<a href="x">it's</a>`, "&lt;a href=&quot;x&quot;&gt;it&apos;s&lt;/a&gt;"],
    ["&amp;", "&amp;amp;"],
    ["Grüße — ça", "Grüße — ça"],
    [undefined, ""],
    [null, ""],
  ])("%j → %j", (text, escaped) => {
    expect(escapeXml(text)).toBe(escaped);
  });
});

describe("mediaPathUrl", () => {
  it.each([
    ["/Volumes/Media/Day 1/A001.mov", true, "file:///A001.mov"],
    ["/Volumes/Media/Day 1/A001.mov", false, "file://localhost/Volumes/Media/Day%201/A001.mov"],
    ["/Volumes/Media/My Film.mov", false, "file://localhost/Volumes/Media/My%20Film.mov"],
    [
      "/home/u/Interviews/Größe #1 (ok)!.mov",
      false,
      "file://localhost/home/u/Interviews/Gr%C3%B6%C3%9Fe%20%231%20(ok)!.mov",
    ],
    ["/m/Anna's_tape-~*.mxf", true, "file:///Anna's_tape-~*.mxf"],
    ["/m/日本 100%.mp4", true, "file:///%E6%97%A5%E6%9C%AC%20100%25.mp4"],
    ["/m/a&b;c=d?.mov", false, "file://localhost/m/a%26b%3Bc%3Dd%3F.mov"],
    ["/m/folder/", true, "file:///%2Fm%2Ffolder%2F"],
    // A bare file name (media path missing) still names the local host.
    ["interview.mov", false, "file://localhost/interview.mov"],
    ["interview.mov", true, "file:///interview.mov"],
  ])("%s (offline %s) → %s", (path, offline, url) => {
    expect(mediaPathUrl(path, offline)).toBe(url);
  });
});

describe("snapToWords", () => {
  const word = (startTime: number, endTime: number): Word => ({
    word: "w",
    startTime,
    endTime,
    confidence: 1,
    speakerId: "s",
  });
  const words = [word(1, 1.5), word(2, 2.4), word(2.5, 3), word(4, 4.6), word(5, 5.5)];

  it.each([
    ["bounds inside words widen to them", 2.2, 4.3, 2, 4.6],
    ["silence at both ends is dropped", 1.6, 3.6, 2, 3],
    ["a bound on a word's end leaves that word out", 1.5, 2.5, 2, 2.4],
    ["no word touched: unchanged", 3.2, 3.8, 3.2, 3.8],
    ["before all words: unchanged", 0, 0.5, 0, 0.5],
    ["everything", 0, 10, 1, 5.5],
  ])("%s", (_, start, end, snappedStart, snappedEnd) => {
    expect(snapToWords(start, end, words)).toEqual({ start: snappedStart, end: snappedEnd });
    // A list out of time order is scanned instead, with the same answer.
    const unordered = [word(20, 20.5), ...words];
    expect(snapToWords(start, end, unordered)).toEqual({ start: snappedStart, end: snappedEnd });
  });

  it("keeps the range without words", () => {
    expect(snapToWords(3, 4, [])).toEqual({ start: 3, end: 4 });
    expect(snapToWords(3, 4, undefined)).toEqual({ start: 3, end: 4 });
  });

  it("takes the first and last touched word in stored order when words overlap", () => {
    // Out of order (an imported file): the stored order decides, as a scan does.
    const unordered = [word(3, 4), word(1, 2), word(2.5, 3.5)];
    expect(snapToWords(1.5, 3.2, unordered)).toEqual({ start: 3, end: 3.5 });
  });
});

describe("slate names and layout", () => {
  it.each([
    ["Love & Loss: Part 2", "Love-Loss-Part-2"],
    ["  Father's   Silence ", "-Fathers-Silence-"],
    ["Die Fotos — später", "Die-Fotos-spter"],
    ["under_score-dash", "under_score-dash"],
  ])("%j → %j", (name, stem) => {
    expect(slateStem(name)).toBe(stem);
  });

  it("gives colliding and empty stems their own files", () => {
    expect([
      ...slatePaths(["Love & Loss", "Love Loss", "家族", "愛", "Love & Loss"], "/x/slates"),
    ]).toEqual([
      ["Love & Loss", "/x/slates/Love-Loss.png"],
      ["Love Loss", "/x/slates/Love-Loss-2.png"],
      ["家族", "/x/slates/slate.png"],
      ["愛", "/x/slates/slate-2.png"],
    ]);
  });

  // Every character 10 px wide: lines wrap where they would pass 80 % of the width.
  const measure = (text: string) => text.length * 10;

  it("wraps at 80 % of the width and centres the block of lines", () => {
    const layout = layoutSlate("aaaa bbbb cccc dddd", { width: 120, height: 1080 }, measure);
    expect(layout.fontSize).toBe(90);
    expect(layout.font).toBe('bold 90px -apple-system, "Helvetica Neue", sans-serif');
    // 96 px allowed: "aaaa bbbb" is 90 px, "aaaa bbbb cccc" 140 px.
    expect(layout.lines.map((l) => l.text)).toEqual(["aaaa bbbb", "cccc dddd"]);
    const lineHeight = 90 * 1.3;
    expect(layout.lines.map((l) => [l.x, l.y])).toEqual([
      [60, 540 - lineHeight / 2],
      [60, 540 + lineHeight / 2],
    ]);
  });

  it("keeps a single long word on its own line, at the middle for one line", () => {
    const layout = layoutSlate("Unbelievably", { width: 50, height: 2160 }, measure);
    expect(layout.fontSize).toBe(180);
    expect(layout.lines).toEqual([{ text: "Unbelievably", x: 25, y: 1080 }]);
    expect(layoutSlate("x", { width: 100, height: 1000 }, measure).fontSize).toBe(83);
  });
});
