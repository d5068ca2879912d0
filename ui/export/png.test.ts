import { crc32 as zlibCrc32, inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { crc32, encodePng, type RgbaImage } from "./png";

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/**
 * A small reader of 8-bit, non-interlaced PNG files of colour type 0, 2 or 6: checks the
 * signature, every chunk's CRC and the chunk order, undoes all five filters and returns RGBA.
 */
function readPng(file: Uint8Array): RgbaImage & { colourType: number; filters: number[] } {
  const bytes = Buffer.from(file);
  expect([...bytes.subarray(0, 8)]).toEqual(SIGNATURE);
  const types: string[] = [];
  const idat: Buffer[] = [];
  let header: Buffer | undefined;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    expect(bytes.readUInt32BE(at + 8 + length), `CRC of ${type}`).toBe(
      zlibCrc32(bytes.subarray(at + 4, at + 8 + length)),
    );
    types.push(type);
    if (type === "IHDR") header = body;
    if (type === "IDAT") idat.push(body);
    at += 12 + length;
  }
  expect([types[0], types.at(-1)]).toEqual(["IHDR", "IEND"]);
  if (!header) throw new Error("no IHDR");
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const [depth, colourType, compression, filterMethod, interlace] = header.subarray(8);
  expect([depth, compression, filterMethod, interlace]).toEqual([8, 0, 0, 0]);
  const channels = { 0: 1, 2: 3, 6: 4 }[colourType as number];
  if (!channels) throw new Error(`colour type ${colourType}`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  expect(raw.length).toBe(height * (stride + 1));
  const pixels = new Uint8Array(stride * height);
  const filters: number[] = [];
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)] as number;
    filters.push(filter);
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? (pixels[y * stride + x - channels] as number) : 0;
      const up = y > 0 ? (pixels[(y - 1) * stride + x] as number) : 0;
      const upLeft =
        y > 0 && x >= channels ? (pixels[(y - 1) * stride + x - channels] as number) : 0;
      const p = left + up - upLeft;
      const paeth =
        Math.abs(p - left) <= Math.abs(p - up) && Math.abs(p - left) <= Math.abs(p - upLeft)
          ? left
          : Math.abs(p - up) <= Math.abs(p - upLeft)
            ? up
            : upLeft;
      const predictor = [0, left, up, (left + up) >> 1, paeth][filter];
      if (predictor === undefined) throw new Error(`filter ${filter}`);
      pixels[y * stride + x] = ((raw[y * (stride + 1) + 1 + x] as number) + predictor) & 0xff;
    }
  }
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const px = pixels.subarray(i * channels, (i + 1) * channels);
    data.set(
      channels === 1 ? [px[0]!, px[0]!, px[0]!, 255] : channels === 3 ? [...px, 255] : px,
      i * 4,
    );
  }
  return { width, height, data, colourType: colourType as number, filters };
}

/** An image from a function of the pixel's place to its RGBA. */
function image(
  width: number,
  height: number,
  pixel: (x: number, y: number) => [number, number, number, number],
): RgbaImage {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) data.set(pixel(x, y), (y * width + x) * 4);
  }
  return { width, height, data };
}

const black: [number, number, number, number] = [0, 0, 0, 255];
/** Black with a block of anti-aliased grey "text" in rows 3–6, as a slate looks. */
const slate = (x: number, y: number): [number, number, number, number] => {
  if (y < 3 || y > 6 || x < 2 || x > 30) return black;
  const v = (x * 37 + y * 11) % 256;
  return [v, v, v, 255];
};

describe("PNG encoding of canvas pixels", () => {
  it.each([
    { name: "a slate: black with grey text", source: image(33, 11, slate), colourType: 0 },
    {
      name: "opaque colour",
      source: image(7, 5, (x, y) => [x * 30, y * 50, (x ^ y) * 20, 255]),
      colourType: 2,
    },
    {
      name: "colour with alpha, a transparent pixel's colour kept",
      source: image(6, 4, (x, y) => [200, x * 40, y, x === 0 ? 0 : 128 + y]),
      colourType: 6,
    },
    {
      name: "one pixel short of opaque, in the last row",
      source: image(4, 70, (x, y) => [0, 0, 0, x === 3 && y === 69 ? 254 : 255]),
      colourType: 6,
    },
    {
      name: "one pixel off grey, in the last row",
      source: image(4, 70, (x, y) => [0, x === 3 && y === 69 ? 1 : 0, 0, 255]),
      colourType: 2,
    },
    { name: "one pixel", source: image(1, 1, () => [9, 9, 9, 255]), colourType: 0 },
    { name: "one grey column", source: image(1, 5, (_x, y) => [y, y, y, 255]), colourType: 0 },
    {
      // More rows than one band handed to the zlib stream, some equal to the row above.
      name: "tall, across bands",
      source: image(5, 200, (x, y) => (y % 3 === 0 ? [x, y % 256, 0, 255] : [1, 2, 3, 255])),
      colourType: 2,
    },
  ])("decodes to the same pixels: $name", async ({ source, colourType }) => {
    const decoded = readPng(await encodePng(source));
    expect([decoded.width, decoded.height, decoded.colourType]).toEqual([
      source.width,
      source.height,
      colourType,
    ]);
    expect(Buffer.from(decoded.data).equals(Buffer.from(source.data))).toBe(true);
  });

  it("writes a row equal to the one above as Up and any other row as Sub", async () => {
    const decoded = readPng(await encodePng(image(33, 11, slate)));
    expect(decoded.filters).toEqual([1, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2]);
  });

  it("gives turns between slices of a large image and writes the same file", async () => {
    const source = image(64, 300, slate);
    const whole = await encodePng(source);
    let clock = 0;
    let turns = 0;
    const sliced = await encodePng(source, {
      budgetMs: 10,
      now: () => (clock += 4),
      pause: async () => {
        turns += 1;
      },
    });
    expect(turns).toBeGreaterThan(10);
    expect(Buffer.from(sliced).equals(Buffer.from(whole))).toBe(true);
  });

  it.each([
    { width: 0, height: 2, bytes: 0 },
    { width: 2, height: 2, bytes: 12 },
  ])("refuses $width×$height pixels from $bytes bytes", async ({ width, height, bytes }) => {
    const data = new Uint8ClampedArray(bytes);
    await expect(encodePng({ width, height, data })).rejects.toThrow(
      `Cannot encode a ${width}×${height} image from ${bytes} bytes.`,
    );
  });

  it("computes the CRC-32 of PNG chunks", () => {
    // The standard check value, and the CRC every PNG file ends with (IEND with no data).
    expect(crc32(new TextEncoder().encode("123456789"))).toBe(0xcbf43926);
    expect(crc32(new TextEncoder().encode("IE"), new TextEncoder().encode("ND"))).toBe(0xae426082);
  });
});
