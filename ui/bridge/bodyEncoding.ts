// Large call bodies as UTF-8 parts, made in steps so the page keeps drawing and answering input
// while a hundred megabytes are encoded. Pure apart from yielding to the page's event loop.

import type { BodySegment } from "../model/encodedText";
import { nextTurn } from "../model/pageTurn";

export { nextTurn };

/** From this size on, a body is encoded in steps and sent in parts. */
export const STEPPED_BODY_CHARS = 1 << 20;
const STEP_MS = 8;

/** Runs `steps` to their end, giving the page a turn whenever it held it for a few ms. */
export async function inSteps(steps: Iterator<unknown>): Promise<void> {
  let since = performance.now();
  while (!steps.next().done) {
    if (performance.now() - since >= STEP_MS) {
      await nextTurn();
      since = performance.now();
    }
  }
}

/** `text` in slices of about `size` characters, never splitting a surrogate pair. */
export function* slicesOf(text: string, size = STEPPED_BODY_CHARS): Generator<string, void, void> {
  for (let start = 0; start < text.length;) {
    let end = Math.min(text.length, start + size);
    const last = text.charCodeAt(end - 1);
    // A pair is never split: it goes into this slice whole, or into the next.
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end += end - 1 > start ? -1 : 1;
    yield text.slice(start, end);
    start = end;
  }
}

/**
 * The steps that tell the core how a body is made of the sent text ("d<bytes>") and ranges of
 * the earlier file ("c<offset>,<bytes>"). Neighbouring steps of one kind are merged.
 */
export class SpliceSteps {
  private readonly done: string[] = [];
  private kind: "d" | "c" | null = null;
  private offset = 0;
  private length = 0;

  data(length: number): void {
    if (length === 0) return;
    if (this.kind !== "d") this.flush();
    this.kind = "d";
    this.length += length;
  }

  copy(offset: number, length: number): void {
    if (length === 0) return;
    if (this.kind !== "c" || this.offset + this.length !== offset) {
      this.flush();
      this.kind = "c";
      this.offset = offset;
    }
    this.length += length;
  }

  text(): string {
    this.flush();
    return this.done.join(" ");
  }

  private flush(): void {
    if (this.kind === "d") this.done.push(`d${this.length}`);
    if (this.kind === "c") this.done.push(`c${this.offset},${this.length}`);
    this.kind = null;
    this.length = 0;
  }
}

/**
 * The text of `segments` as UTF-8 in parts of `partBytes` (the last one shorter), encoded piece
 * by piece with the page's other work let in between. Ranges to copy are written into `steps`;
 * without steps a body may not hold any. Each segment is told where it landed in the file. A
 * part may end inside a character: the core joins the parts before it reads them.
 */
export async function* segmentParts(
  segments: Iterable<BodySegment>,
  steps: SpliceSteps | null,
  partBytes: number,
): AsyncGenerator<Uint8Array<ArrayBuffer>, void, void> {
  const encoder = new TextEncoder();
  // A part holds at least one character of any width.
  partBytes = Math.max(4, partBytes);
  let part = new Uint8Array(partBytes);
  let filled = 0;
  let at = 0;
  let since = performance.now();
  for (const segment of segments) {
    const start = at;
    if ("copy" in segment) {
      if (!steps) throw new Error("A range of an earlier file needs the splice steps");
      const [offset, length] = segment.copy;
      steps.copy(offset, length);
      at += length;
    } else {
      let rest = segment.text;
      while (rest.length > 0) {
        const { read, written } = encoder.encodeInto(rest, part.subarray(filled));
        filled += written;
        at += written;
        steps?.data(written);
        rest = read === rest.length ? "" : rest.slice(read);
        // Full, or too full for the next character: the part goes as it is.
        if (rest.length > 0 || filled === partBytes) {
          yield part.subarray(0, filled);
          part = new Uint8Array(partBytes);
          filled = 0;
        }
      }
    }
    segment.placed?.(start, at);
    if (performance.now() - since >= STEP_MS) {
      await nextTurn();
      since = performance.now();
    }
  }
  if (filled > 0) yield part.subarray(0, filled);
}

/** A text, or the flat strings it is joined from, as segments to send. */
export function* textSegments(texts: Iterable<string>): Generator<BodySegment, void, void> {
  for (const text of texts) yield { text };
}

/**
 * A digest of a text's UTF-8 bytes that the core computes the same way (two 32-bit FNV-1a
 * lanes, as 16 hex digits): with it the page tells whether its own text of a project it read is
 * the file's text byte for byte.
 */
export class TextDigest {
  private first = 0x811c9dc5;
  private second = 0x9e3779b9;

  update(bytes: Uint8Array): void {
    let first = this.first;
    let second = this.second;
    for (let i = 0; i < bytes.length; i++) {
      const byte = bytes[i]!;
      first = Math.imul(first ^ byte, 16777619);
      second = Math.imul(second ^ (byte ^ 0xa5), 16777619);
    }
    this.first = first;
    this.second = second;
  }

  hex(): string {
    const hex = (lane: number) => (lane >>> 0).toString(16).padStart(8, "0");
    return hex(this.first) + hex(this.second);
  }
}

/** The check digest of the text of `segments`, encoded in steps; each is told where it landed. */
export async function digestOfSegments(segments: Iterable<BodySegment>): Promise<string> {
  const digest = new TextDigest();
  for await (const part of segmentParts(segments, null, 1 << 20)) digest.update(part);
  return digest.hex();
}
