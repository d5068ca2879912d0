// The text of a call's answer body. A large text result may come compressed for the way (the
// core's deflate): WebKit hands a scheme answer to the page in small pieces, each a message
// between processes, so a tenth of the bytes is a tenth of the pieces. It is inflated and
// decoded as it streams in, so no single buffer of the whole file is ever made in the page.

import { nextTurn } from "../model/pageTurn";
import { cutText, OutlineCutter, outlineFrom, type TextInParts } from "../model/textInParts";

/** The accept header's value, when this page can inflate answers; else null. */
export function acceptedEncoding(): string | null {
  return typeof DecompressionStream === "function" && typeof TextDecoderStream === "function"
    ? "deflate"
    : null;
}

/** The accept token of a read that takes a project file's text in the parts of its outline. */
export const OUTLINE_TOKEN = "outline";

/** The body as text, keeping a leading byte-order mark as the message channel does. */
export async function plainText(response: Response): Promise<string> {
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
}

/**
 * A compressed body as text, decoded exactly as `plainText` decodes the bytes it was made of
 * (characters split between pieces included, the byte-order mark kept). Rejects when the body
 * is cut short or is not what it says.
 */
export async function inflatedText(body: ReadableStream<BufferSource> | null): Promise<string> {
  const pieces: string[] = [];
  await inflate(body, (piece) => pieces.push(piece));
  return pieces.join("");
}

/** Compressed bytes handed to the inflater at most this many at a time. */
export const INFLATE_SLICE_BYTES = 64 * 1024;
const SLICES_MS = 20;

function bytesOf(chunk: BufferSource): Uint8Array<ArrayBuffer> {
  return chunk instanceof ArrayBuffer
    ? new Uint8Array(chunk)
    : new Uint8Array(chunk.buffer as ArrayBuffer, chunk.byteOffset, chunk.byteLength);
}

/**
 * Hands each decoded piece of a compressed body to `take` as it streams in. The web view may
 * hand over megabytes in one chunk, and the inflater and the decoder work through what they are
 * given in one go: ten times that, inflated and decoded at once, held the page for a few hundred
 * milliseconds at 30 hours of interviews. So the bytes go in slices, each written once the one
 * before has been taken, with a turn of the page given back every few milliseconds.
 */
async function inflate(
  body: ReadableStream<BufferSource> | null,
  take: (piece: string) => void,
): Promise<void> {
  if (body === null) throw new Error("The answer has no body to inflate");
  const inflater = new DecompressionStream("deflate");
  const writer = inflater.writable.getWriter();
  const feeding = (async () => {
    const reader = body.getReader();
    let since = performance.now();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        const bytes = bytesOf(value);
        for (let at = 0; at < bytes.length; at += INFLATE_SLICE_BYTES) {
          await writer.write(bytes.subarray(at, at + INFLATE_SLICE_BYTES));
          if (performance.now() - since >= SLICES_MS) {
            await nextTurn();
            since = performance.now();
          }
        }
      }
      await writer.close();
    } catch (reason) {
      await writer.abort(reason).catch(() => undefined);
      throw reason;
    }
  })();
  const consuming = (async () => {
    const reader = (inflater.readable as ReadableStream<BufferSource>)
      .pipeThrough(new TextDecoderStream("utf-8", { ignoreBOM: true }))
      .getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      take(value);
    }
  })();
  await Promise.all([feeding, consuming]);
}

/**
 * A compressed body cut at the outline's offsets as it is decoded, so the whole text is never
 * joined into one string (or the whole text, when it is shorter than the outline says).
 */
export async function inflatedParts(
  body: ReadableStream<BufferSource> | null,
  outline: readonly number[],
): Promise<TextInParts | string> {
  const cutter = new OutlineCutter(outline);
  await inflate(body, (piece) => cutter.push(piece));
  return cutter.finish();
}

/** A text answer's body, inflated when the core says it compressed it. */
export function answerText(response: Response, encodingHeader: string): Promise<string> {
  const encoding = response.headers.get(encodingHeader);
  if (encoding === null) return plainText(response);
  if (encoding === "deflate") return inflatedText(response.body);
  return Promise.reject(
    new Error(`The answer came in an encoding this page cannot read: ${encoding}`),
  );
}

/**
 * A text answer's body in the parts the core's outline names, when it gives one (inflated when
 * it says it compressed it); else the text whole, as `answerText` gives it.
 */
export async function answerTextInParts(
  response: Response,
  encodingHeader: string,
  outlineHeader: string,
): Promise<TextInParts | string> {
  const outline = outlineFrom(response.headers.get(outlineHeader));
  if (outline === null) return answerText(response, encodingHeader);
  const encoding = response.headers.get(encodingHeader);
  if (encoding === "deflate") return inflatedParts(response.body, outline);
  if (encoding === null) return cutText(await plainText(response), outline);
  return answerText(response, encodingHeader);
}
