import { deflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { answerText, inflatedText, plainText } from "./answerText";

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
