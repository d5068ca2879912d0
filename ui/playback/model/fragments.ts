// What the page reads of a cut that arrives while it is written (fragmented MP4): the type a
// MediaSource needs for it, from the track descriptions in its first boxes, and the order its
// pieces are appended in.

import { joinedBytes } from "../../model/bytes";

const BOX_HEADER = 8;
// Bytes between a sample entry's header and its child boxes.
const VISUAL_ENTRY = 78;
const SOUND_ENTRY = 28;
const CONTAINERS = new Set(["moov", "trak", "mdia", "minf", "stbl"]);

interface Box {
  name: string;
  start: number;
  end: number;
}

function boxesIn(bytes: Uint8Array, from: number, to: number): Box[] | undefined {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const boxes: Box[] = [];
  let at = from;
  while (at + BOX_HEADER <= to) {
    const size = view.getUint32(at);
    if (size < BOX_HEADER) return boxes;
    const name = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (at + size > to) {
      boxes.push({ name, start: at, end: -1 });
      return boxes;
    }
    boxes.push({ name, start: at, end: at + size });
    at += size;
  }
  return boxes;
}

const hex = (n: number) => n.toString(16).padStart(2, "0");
const byteAt = (bytes: Uint8Array, at: number) => bytes[at] ?? 0;

function videoCodec(bytes: Uint8Array, entry: Box): string | null {
  const avcC = boxesIn(bytes, entry.start + BOX_HEADER + VISUAL_ENTRY, entry.end)?.find(
    (b) => b.name === "avcC" && b.end > 0,
  );
  if (!avcC || avcC.end - avcC.start < BOX_HEADER + 4) return null;
  const at = avcC.start + BOX_HEADER;
  return `${entry.name}.${hex(byteAt(bytes, at + 1))}${hex(byteAt(bytes, at + 2))}${hex(byteAt(bytes, at + 3))}`;
}

/** "mp4a.40.<audio object type>" from the track's elementary stream descriptor. */
function soundCodec(bytes: Uint8Array, entry: Box): string | null {
  const esds = boxesIn(bytes, entry.start + BOX_HEADER + SOUND_ENTRY, entry.end)?.find(
    (b) => b.name === "esds" && b.end > 0,
  );
  if (!esds) return null;
  // Descriptors: a tag, a length of 1–4 bytes (high bit: more follow), then the body.
  let at = esds.start + BOX_HEADER + 4;
  let objectType = -1;
  while (at < esds.end) {
    const tag = byteAt(bytes, at++);
    let length = 0;
    for (let i = 0; i < 4 && at < esds.end; i++) {
      const b = byteAt(bytes, at++);
      length = (length << 7) | (b & 0x7f);
      if ((b & 0x80) === 0) break;
    }
    if (tag === 0x03)
      at += 3; // stream id and flags, then nested descriptors
    else if (tag === 0x04) {
      objectType = byteAt(bytes, at);
      at += 13; // then the decoder's own descriptor
    } else if (tag === 0x05) {
      return objectType === 0x40 ? `mp4a.40.${byteAt(bytes, at) >> 3}` : null;
    } else at += length;
  }
  return null;
}

function codecsIn(bytes: Uint8Array, box: Box, found: string[]): boolean {
  if (CONTAINERS.has(box.name)) {
    const inner = boxesIn(bytes, box.start + BOX_HEADER, box.end) ?? [];
    return inner.every((b) => codecsIn(bytes, b, found));
  }
  if (box.name !== "stsd") return true;
  // A full box with an entry count before its entries.
  for (const entry of boxesIn(bytes, box.start + BOX_HEADER + 8, box.end) ?? []) {
    const codec =
      entry.name === "avc1" || entry.name === "avc3"
        ? videoCodec(bytes, entry)
        : entry.name === "mp4a"
          ? soundCodec(bytes, entry)
          : null;
    if (codec === null) return false;
    found.push(codec);
  }
  return true;
}

/**
 * The MediaSource type of a fragmented MP4 from its first bytes: undefined while its track
 * descriptions have not all arrived, null when it is not a fragmented cut of tracks the page
 * knows (it is then played whole).
 */
export function fragmentedType(head: Uint8Array): string | null | undefined {
  const boxes = boxesIn(head, 0, head.byteLength) ?? [];
  for (const box of boxes) {
    if (box.end < 0) return undefined;
    if (box.name === "moov") {
      const codecs: string[] = [];
      if (!codecsIn(head, box, codecs) || codecs.length === 0) return null;
      const picture = codecs.some((c) => c.startsWith("avc"));
      return `${picture ? "video" : "audio"}/mp4; codecs="${codecs.join(", ")}"`;
    }
    if (box.name !== "ftyp") return null;
  }
  return head.byteLength < 64 * 1024 ? undefined : null;
}

export interface TypeSupport {
  isTypeSupported(type: string): boolean;
}

/** Whether a cut of `type` can be fed to a MediaSource here; otherwise it is played whole. */
export function canStream(type: string | null | undefined, support: TypeSupport | undefined) {
  return typeof type === "string" && support !== undefined && support.isTypeSupported(type);
}

/** Bytes as a SourceBuffer takes them. */
export type Bytes = Uint8Array<ArrayBuffer>;

/** The part of a SourceBuffer the queue drives. */
export interface AppendTarget {
  readonly updating: boolean;
  appendBuffer(bytes: Bytes): void;
}

/**
 * Appends pieces in order, one append at a time (a SourceBuffer takes no append while it is
 * updating): pieces that arrive meanwhile are joined into the next append. `onEnd` runs once,
 * when the last piece is in after `end`.
 */
export class AppendQueue {
  private waiting: Bytes[] = [];
  private ending = false;
  private ended = false;

  constructor(
    private readonly target: AppendTarget,
    private readonly onEnd: () => void,
  ) {}

  push(piece: Bytes): void {
    if (piece.byteLength > 0) this.waiting.push(piece);
    this.next();
  }

  end(): void {
    this.ending = true;
    this.next();
  }

  /** Call on the target's "updateend". */
  updated(): void {
    this.next();
  }

  private next(): void {
    if (this.ended || this.target.updating) return;
    if (this.waiting.length > 0) {
      const pieces = this.waiting;
      this.waiting = [];
      this.target.appendBuffer(joined(pieces));
      return;
    }
    if (this.ending) {
      this.ended = true;
      this.onEnd();
    }
  }
}

/** The pieces laid end to end (the one piece itself when there is one). */
export function joined(pieces: readonly Bytes[]): Bytes {
  const [only] = pieces;
  return pieces.length === 1 && only ? only : joinedBytes(pieces);
}
