import { describe, expect, it } from "vitest";
import { probedFacts } from "../testing/mediaFacts";
import { sourceFramesAt, sourceLabelAt, sourceStartOf } from "./sourceTimecode";
import { dayFrames, framesOfLabel } from "./text/timecode";

const facts = probedFacts;

const tc = (text: string, rate: number, dropFrame = false) => ({ text, rate, dropFrame });

describe("source timecode", () => {
  it.each([
    // media facts, timeline rate, seconds into the media, expected label
    [facts({ startTimecode: tc("14:09:42:00", 23.976) }), 23.976, 0, "14:09:42:00"],
    [facts({ startTimecode: tc("14:09:42:00", 23.976) }), 23.976, 10, "14:09:52:00"],
    [facts({ startTimecode: tc("14:09:42:00", 23.976) }), 25, 10, "14:09:52:00"],
    [facts({ startTimecode: tc("01:00:00;00", 29.97, true) }), 29.97, 0, "01:00:00;00"],
    // 60 real seconds are 1798 frames: two labels short of the next minute's first label.
    [facts({ startTimecode: tc("01:00:00;00", 29.97, true) }), 29.97, 60, "01:00:59;28"],
    [facts({ startTimecode: tc("00:09:59;29", 29.97, true) }), 29.97, 1 / 29.97, "00:10:00;00"],
    [facts({ startTimecode: tc("00:00:59;29", 29.97, true) }), 29.97, 1 / 29.97, "00:01:00;02"],
    [facts({ startTimecode: tc("01:00:00:00", 29.97) }), 29.97, 60, "01:00:59:28"],
    [facts({ startTimecode: tc("10:00:00:00", 25) }), 25, 0.5, "10:00:00:13"],
    [facts({ startTimecode: tc("23:59:59:00", 25) }), 25, 2, "00:00:01:00"],
    // Broadcast WAV: samples since midnight over the sample rate, in the timeline's rate.
    [facts({ hasVideo: false, timeReferenceSeconds: 51000 }), 25, 0, "14:10:00:00"],
    // At 23.976 a label second lasts 1.001 s: 14:10:00:00 is 51051 s after midnight.
    [facts({ hasVideo: false, timeReferenceSeconds: 51051 }), 23.976, 0, "14:10:00:00"],
    [facts({ hasVideo: false, timeReferenceSeconds: 3600 }), 29.97, 0, "01:00:00;00"],
    [facts({ hasVideo: false, timeReferenceSeconds: 86400 + 3600 }), 25, 1, "01:00:01:00"],
  ])("%# %j at %s fps, %s s in, is %s", (media, timelineRate, seconds, label) => {
    const start = sourceStartOf(media, timelineRate);
    expect(start).not.toBeNull();
    expect(sourceLabelAt(start!, seconds)).toBe(label);
  });

  it("gives frame counts the EDL reader can add to", () => {
    const start = sourceStartOf(facts({ startTimecode: tc("14:09:42:00", 23.976) }), 23.976)!;
    expect(start.frames).toBe(50982 * 24);
    expect(sourceFramesAt(start, 12.5)).toBe(50982 * 24 + 300);
    expect(start.ntsc).toBe(true);
  });

  it.each([
    ["no facts", undefined],
    ["no timecode", facts({})],
    ["a malformed label", facts({ startTimecode: tc("25:61:00:99", 25) })],
    ["an empty label", facts({ startTimecode: tc("", 25) })],
    ["a rate of 0", facts({ startTimecode: tc("01:00:00:00", 0) })],
    ["a dropped label", facts({ startTimecode: tc("01:01:00;00", 29.97, true) })],
    ["a negative time reference", facts({ timeReferenceSeconds: -1 })],
  ])("has no start with %s", (_, media) => {
    expect(sourceStartOf(media, 25)).toBeNull();
  });

  it.each([
    ["00:00:00:00", { timebase: 24, dropFrame: false }, 0],
    ["01:00:00:00", { timebase: 24, dropFrame: false }, 86400],
    ["01:00:00;00", { timebase: 30, dropFrame: true }, 107892],
    ["00:10:00;00", { timebase: 30, dropFrame: true }, 17982],
    ["00:01:00;02", { timebase: 30, dropFrame: true }, 1800],
    ["00:01:00;04", { timebase: 60, dropFrame: true }, 3600],
    ["00:01:00;01", { timebase: 30, dropFrame: true }, null],
    ["00:00:00:30", { timebase: 30, dropFrame: false }, null],
    ["1:00:00:00", { timebase: 30, dropFrame: false }, null],
  ])("reads the label %s in %j as frame %s", (label, mode, frames) => {
    expect(framesOfLabel(label, mode)).toBe(frames);
  });

  it("wraps a day of labels", () => {
    expect(dayFrames({ timebase: 25, dropFrame: false })).toBe(2160000);
    expect(dayFrames({ timebase: 30, dropFrame: true })).toBe(2589408);
  });
});
