import { describe, expect, it } from "vitest";
import { AppendQueue, canStream, fragmentedType, type Bytes } from "./fragments";

function box(name: string, ...body: (number[] | Uint8Array)[]): Uint8Array {
  const inner = body.flatMap((part) => [...part]);
  const size = inner.length + 8;
  return new Uint8Array([
    size >>> 24,
    (size >>> 16) & 255,
    (size >>> 8) & 255,
    size & 255,
    ...[...name].map((c) => c.charCodeAt(0)),
    ...inner,
  ]);
}
const zeros = (n: number) => new Array<number>(n).fill(0);
const concat = (...parts: Uint8Array[]) => new Uint8Array(parts.flatMap((p) => [...p]));

// avcC: version 1, then profile, compatibility and level.
const avc1 = box("avc1", zeros(78), box("avcC", [1, 0x42, 0xc0, 0x1e, 0xff]));
// esds: version/flags, ES descriptor (3 bytes), decoder config (object type 0x40, 12 more
// bytes), decoder specific info whose first five bits are the audio object type (2: LC).
const mp4a = box(
  "mp4a",
  zeros(28),
  box("esds", zeros(4), [
    0x03,
    0x19,
    0,
    1,
    0,
    0x04,
    0x11,
    0x40,
    ...zeros(12),
    0x05,
    0x02,
    0x12,
    0x10,
  ]),
);
const track = (entry: Uint8Array) =>
  box("trak", box("mdia", box("minf", box("stbl", box("stsd", zeros(8), entry)))));
const ftyp = box("ftyp", [...new TextEncoder().encode("isom")], zeros(4));
const moof = box("moof", zeros(16));

describe("fragmentedType", () => {
  it.each([
    [
      "picture and sound",
      concat(ftyp, box("moov", box("mvhd", zeros(100)), track(avc1), track(mp4a)), moof),
      'video/mp4; codecs="avc1.42c01e, mp4a.40.2"',
    ],
    ["sound alone", concat(ftyp, box("moov", track(mp4a))), 'audio/mp4; codecs="mp4a.40.2"'],
    ["a track of another codec", concat(ftyp, box("moov", track(box("hvc1", zeros(78))))), null],
    ["no tracks", concat(ftyp, box("moov", box("mvhd", zeros(100)))), null],
    ["media before the tracks (not fragmented)", concat(ftyp, box("mdat", zeros(32))), null],
  ])("%s", (_what, bytes, type) => {
    expect(fragmentedType(bytes)).toBe(type);
  });

  it("waits for the whole of the track descriptions", () => {
    const whole = concat(ftyp, box("moov", track(avc1), track(mp4a)));
    for (const length of [0, 7, ftyp.length, ftyp.length + 8, whole.length - 1]) {
      expect(fragmentedType(whole.subarray(0, length))).toBeUndefined();
    }
    expect(fragmentedType(whole)).toBe('video/mp4; codecs="avc1.42c01e, mp4a.40.2"');
  });
});

describe("canStream", () => {
  const support = { isTypeSupported: (t: string) => t.includes("avc1") };
  it.each([
    ['video/mp4; codecs="avc1.42c01e, mp4a.40.2"', support, true],
    ['audio/mp4; codecs="mp4a.40.5"', support, false],
    ['video/mp4; codecs="avc1.42c01e"', undefined, false],
    [null, support, false],
    [undefined, support, false],
  ])("%s", (type, with_, expected) => {
    expect(canStream(type, with_)).toBe(expected);
  });
});

describe("AppendQueue", () => {
  function target() {
    const appended: number[][] = [];
    const t = {
      updating: false,
      appended,
      appendBuffer(bytes: Bytes) {
        if (t.updating) throw new Error("appended while updating");
        appended.push([...bytes]);
        t.updating = true;
      },
    };
    return t;
  }
  const bytes = (...n: number[]) => new Uint8Array(n);

  it("appends one piece at a time, joining what arrived meanwhile, and ends once, last", () => {
    const t = target();
    let ended = 0;
    const queue = new AppendQueue(t, () => ++ended);
    queue.push(bytes(1, 2));
    queue.push(bytes(3));
    queue.push(bytes());
    queue.push(bytes(4, 5));
    queue.end();
    expect(t.appended).toEqual([[1, 2]]);
    expect(ended).toBe(0);
    t.updating = false;
    queue.updated();
    expect(t.appended).toEqual([
      [1, 2],
      [3, 4, 5],
    ]);
    expect(ended).toBe(0);
    t.updating = false;
    queue.updated();
    queue.updated();
    expect(ended).toBe(1);
    queue.push(bytes(6));
    expect(t.appended).toHaveLength(2);
  });
});
