// PNG encoding of canvas pixels (the RGBA bytes of getImageData), made for title slates: large
// frames that are mostly one flat colour. The canvas's own encoder holds the page for the whole
// image; this one works a band of rows at a time, hands each band to the platform's zlib stream
// and gives the page a turn whenever a slice has run for its budget.

import { joinedBytes } from "../model/bytes";
import { SLICE_MS } from "./steps";

export interface RgbaImage {
  width: number;
  height: number;
  /** Four bytes per pixel, row after row, colour not premultiplied by alpha. */
  data: Uint8ClampedArray | Uint8Array;
}

/** A zlib stream (RFC 1950): bytes in, in order; the compressed stream once finished. */
export interface Deflater {
  write(bytes: Uint8Array<ArrayBuffer>): Promise<void>;
  finish(): Promise<Uint8Array>;
}

/** The platform's zlib stream. */
export function compressionStreamDeflater(): Deflater {
  const stream = new CompressionStream("deflate");
  const writer = stream.writable.getWriter();
  // Read while writing: the stream holds back writes until its output is taken.
  const output = new Response(stream.readable).arrayBuffer();
  return {
    write: (bytes) => writer.write(bytes),
    finish: async () => {
      await writer.close();
      return new Uint8Array(await output);
    },
  };
}

export interface PngOptions {
  deflater?: Deflater;
  /** Between two slices of the work. */
  pause?: () => Promise<void>;
  budgetMs?: number;
  now?: () => number;
}

/** PNG colour types by what the pixels need: one grey level, RGB, or RGB with alpha. */
export const GREY = 0;
export const RGB = 2;
export const RGBA = 6;
type ColourType = typeof GREY | typeof RGB | typeof RGBA;

const CHANNELS: Record<ColourType, number> = { [GREY]: 1, [RGB]: 3, [RGBA]: 4 };

/** The smallest colour type that holds rows [from, to) exactly, given what earlier rows need. */
function colourTypeOfRows(
  image: RgbaImage,
  from: number,
  to: number,
  sofar: ColourType,
): ColourType {
  const { data, width } = image;
  let grey = sofar === GREY;
  for (let i = from * width * 4, end = to * width * 4; i < end; i += 4) {
    if (data[i + 3] !== 255) return RGBA;
    if (grey && (data[i] !== data[i + 1] || data[i] !== data[i + 2])) grey = false;
  }
  return grey ? GREY : RGB;
}

// Filter types of a scanline (the PNG filter method 0).
const SUB = 1;
const UP = 2;

/**
 * One row's pixels in the colour type's channels, into `row`. Copies of whole pixels when the
 * type keeps all four channels.
 */
function takeRow(image: RgbaImage, y: number, type: ColourType, row: Uint8Array): void {
  const { data, width } = image;
  const from = y * width * 4;
  if (type === RGBA) {
    row.set(data.subarray(from, from + width * 4));
    return;
  }
  if (type === GREY) {
    for (let x = 0; x < width; x++) row[x] = data[from + x * 4] as number;
    return;
  }
  for (let x = 0, i = from, o = 0; x < width; x++, i += 4, o += 3) {
    row[o] = data[i] as number;
    row[o + 1] = data[i + 1] as number;
    row[o + 2] = data[i + 2] as number;
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Writes one filtered scanline at `at` in `out` (which is zero there). A row equal to the one
 * above is all zeros under Up; any other row takes Sub, which leaves a flat run as zeros and
 * suits text on a plain ground.
 */
function filterRow(
  row: Uint8Array,
  above: Uint8Array | null,
  bytesPerPixel: number,
  out: Uint8Array,
  at: number,
): void {
  if (above && sameBytes(row, above)) {
    out[at] = UP;
    return;
  }
  out[at] = SUB;
  for (let i = 0; i < bytesPerPixel && i < row.length; i++) out[at + 1 + i] = row[i] as number;
  for (let i = bytesPerPixel; i < row.length; i++) {
    out[at + 1 + i] = ((row[i] as number) - (row[i - bytesPerPixel] as number)) & 0xff;
  }
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

/** The CRC-32 of PNG chunks (ISO 3309), over the given parts in order. */
export function crc32(...parts: Uint8Array[]): number {
  let c = 0xffffffff;
  for (const part of parts) {
    for (let i = 0; i < part.length; i++) {
      c = (CRC_TABLE[(c ^ (part[i] as number)) & 0xff] as number) ^ (c >>> 8);
    }
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, body.length);
  const name = new Uint8Array([...type].map((c) => c.charCodeAt(0)));
  out.set(name, 4);
  out.set(body, 8);
  view.setUint32(8 + body.length, crc32(name, body));
  return out;
}

const SIGNATURE = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Rows per piece handed to the zlib stream when no slice ends first. */
const BAND_ROWS = 64;

/** The image as a PNG file: 8 bits per channel, not interlaced, in one IDAT chunk. */
export async function encodePng(image: RgbaImage, options: PngOptions = {}): Promise<Uint8Array> {
  const { width, height } = image;
  if (!(width > 0 && height > 0) || image.data.length !== width * height * 4) {
    throw new Error(`Cannot encode a ${width}×${height} image from ${image.data.length} bytes.`);
  }
  const deflater = options.deflater ?? compressionStreamDeflater();
  const pause = options.pause ?? (async () => {});
  const budgetMs = options.budgetMs ?? SLICE_MS;
  const now = options.now ?? (() => performance.now());

  let sliceStart = now();
  const turn = async (before?: () => Promise<void>) => {
    if (now() - sliceStart < budgetMs) return;
    await before?.();
    await pause();
    sliceStart = now();
  };

  let type: ColourType = GREY;
  for (let y = 0; y < height && type !== RGBA; y += BAND_ROWS) {
    type = colourTypeOfRows(image, y, Math.min(height, y + BAND_ROWS), type);
    await turn();
  }
  const bytesPerPixel = CHANNELS[type];
  const rowBytes = width * bytesPerPixel;
  let row = new Uint8Array(rowBytes);
  let above = new Uint8Array(rowBytes);
  let band = new Uint8Array(BAND_ROWS * (rowBytes + 1));
  let rowsInBand = 0;
  const flush = async () => {
    if (rowsInBand === 0) return;
    const piece = band.subarray(0, rowsInBand * (rowBytes + 1));
    band = new Uint8Array(band.length);
    rowsInBand = 0;
    await deflater.write(piece);
  };
  for (let y = 0; y < height; y++) {
    takeRow(image, y, type, row);
    filterRow(row, y > 0 ? above : null, bytesPerPixel, band, rowsInBand * (rowBytes + 1));
    [row, above] = [above, row];
    rowsInBand += 1;
    if (rowsInBand === BAND_ROWS) await flush();
    await turn(flush);
  }
  await flush();
  const zlib = await deflater.finish();

  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, type, 0, 0, 0], 8);
  const parts = [
    SIGNATURE,
    chunk("IHDR", header),
    chunk("IDAT", zlib),
    chunk("IEND", new Uint8Array()),
  ];
  return joinedBytes(parts);
}
