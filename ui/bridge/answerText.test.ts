import { deflateSync } from "node:zlib";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cutText } from "../model/textInParts";
import {
  answerText,
  answerTextInParts,
  INFLATE_SLICE_BYTES,
  inflatedParts,
  inflatedText,
  plainText,
} from "./answerText";

/** `bytes` as a stream that hands them out `size` at a time. */
function streamOf(bytes: Uint8Array<ArrayBuffer>, size: number): ReadableStream<BufferSource> {
  let at = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= bytes.length) controller.close();
      else controller.enqueue(bytes.slice(at, (at += size)));
    },
  });
}

const encoder = new TextEncoder();

afterEach(() => {
  vi.unstubAllGlobals();
});

// Texts with characters of two, three and four bytes, a byte-order mark the page must keep,
// and none at all; level 0 stores the bytes as they are, so the inflated pieces end wherever
// the compressed ones do, inside characters too.
const texts = [
  { what: "empty", text: "" },
  { what: "a byte-order mark first", text: "\uFEFF{}" },
  { what: "characters of every width", text: "Zürich — 東京 😀 naïve\n".repeat(400) },
  { what: "a four-byte character at the very end", text: "x".repeat(1000) + "😀" },
];

describe("a compressed text answer", () => {
  it.each(texts)("inflates to exactly the text: $what", async ({ text }) => {
    const bytes = encoder.encode(text);
    for (const level of [0, 1, 9]) {
      const packed = new Uint8Array(deflateSync(bytes, { level }));
      for (const size of [1, 3, 7, packed.length || 1]) {
        expect(await inflatedText(streamOf(packed, size))).toBe(text);
      }
    }
    // The same text as the uncompressed answer gives.
    expect(await plainText(new Response(bytes))).toBe(text);
  });

  it("hands a large chunk to the inflater in slices, not at once", async () => {
    const Real = DecompressionStream;
    const written: number[] = [];
    // The real inflater, with the sizes of what it is given noted on the way in.
    class Watched {
      readonly readable: ReadableStream<Uint8Array>;
      readonly writable: WritableStream<BufferSource>;
      constructor(format: CompressionFormat) {
        const real = new Real(format);
        const writer = real.writable.getWriter();
        this.readable = real.readable;
        this.writable = new WritableStream<BufferSource>({
          write: (chunk) => {
            written.push(chunk.byteLength);
            return writer.write(chunk);
          },
          close: () => writer.close(),
          abort: (reason) => writer.abort(reason),
        });
      }
    }
    vi.stubGlobal("DecompressionStream", Watched);
    const text = "Zürich — 東京 😀 ".repeat(20000);
    const packed = new Uint8Array(deflateSync(encoder.encode(text), { level: 0 }));
    expect(await inflatedText(streamOf(packed, packed.length))).toBe(text);
    expect(Math.max(...written)).toBe(INFLATE_SLICE_BYTES);
    expect(written.reduce((a, b) => a + b, 0)).toBe(packed.length);
  });

  it("takes the encoding from its header, and refuses one it cannot read or a cut body", async () => {
    const text = "Flüsse ".repeat(50);
    const packed = new Uint8Array(deflateSync(encoder.encode(text)));
    const answer = (body: Uint8Array<ArrayBuffer>, encoding?: string) =>
      answerText(
        new Response(body, { headers: encoding ? { "X-Tessaro-Encoding": encoding } : {} }),
        "X-Tessaro-Encoding",
      );
    expect(await answer(packed, "deflate")).toBe(text);
    expect(await answer(encoder.encode(text))).toBe(text);
    await expect(answer(packed, "br")).rejects.toThrow(
      "The answer came in an encoding this page cannot read: br",
    );
    await expect(answer(packed.slice(0, packed.length - 6), "deflate")).rejects.toThrow();
  });
});

describe("a text answer with an outline", () => {
  const text = `{"transcripts":[{"w":"😀"},{"w":"é"}],"n":1}`;
  const answer = (headers: Record<string, string>, compressed: boolean) =>
    answerTextInParts(
      new Response(
        compressed ? new Uint8Array(deflateSync(encoder.encode(text))) : encoder.encode(text),
        { headers },
      ),
      "X-Tessaro-Encoding",
      "X-Tessaro-Outline",
    );
  const parts = {
    before: `{"transcripts":[`,
    pieces: [`{"w":"😀"}`, `,{"w":"é"}`],
    after: `],"n":1}`,
  };

  it("is cut where the outline says however the bytes are handed over, characters split", async () => {
    const long = `{"a":"Zürich","transcripts":[${Array.from({ length: 40 }, (_, i) => `"東京😀${i}"`).join(",")}]}`;
    // After "[", before every fifth element's comma, at "]".
    const outline = [29];
    for (let at = long.indexOf(",", 30), n = 1; at !== -1 && at < long.length - 2; n++) {
      if (n % 5 === 0) outline.push(at);
      at = long.indexOf(",", at + 1);
    }
    outline.push(long.length - 2);
    const expected = cutText(long, outline);
    expect(typeof expected).toBe("object");
    const bytes = encoder.encode(long);
    for (const level of [0, 9]) {
      const packed = new Uint8Array(deflateSync(bytes, { level }));
      for (const size of [1, 2, 3, 5, 64]) {
        expect(await inflatedParts(streamOf(packed, size), outline)).toEqual(expected);
      }
    }
  });

  it("comes in the outline's parts, compressed or not, and whole without a usable outline", async () => {
    const outline = { "X-Tessaro-Outline": "16,26,36" };
    expect(await answer({ ...outline, "X-Tessaro-Encoding": "deflate" }, true)).toEqual(parts);
    expect(await answer(outline, false)).toEqual(parts);
    expect(await answer({}, false)).toBe(text);
    expect(await answer({ "X-Tessaro-Encoding": "deflate" }, true)).toBe(text);
    expect(await answer({ "X-Tessaro-Outline": "16;26" }, false)).toBe(text);
    // An outline past the text's end: the text whole.
    expect(await answer({ "X-Tessaro-Outline": "16,26,99" }, false)).toBe(text);
  });
});
