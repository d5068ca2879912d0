import { describe, expect, it } from "vitest";
import { joinedBytes } from "../testing/bytes";
import { slicesOf, utf8Parts } from "./transport";

async function collect(parts: AsyncIterable<Uint8Array>): Promise<Uint8Array[]> {
  const out: Uint8Array[] = [];
  for await (const part of parts) out.push(part.slice());
  return out;
}

describe("encoding a large body in parts", () => {
  it("gives exactly the bytes of the whole text, in full parts, surrogate pairs included", async () => {
    const text = "a😀b".repeat(5) + "Zürich — 東京\n".repeat(3);
    const whole = new TextEncoder().encode(text);
    for (const size of [1, 2, 3, 7, 1000]) {
      const slices = [...slicesOf(text, size)];
      expect(slices.join("")).toBe(text);
      for (const partBytes of [4, 5, 7, 1 << 20]) {
        const parts = await collect(
          utf8Parts({ name: "contents", text: "", parts: () => slices }, partBytes),
        );
        expect(joinedBytes(parts)).toEqual(whole);
        // Every part but the last is full, short only of a character that did not fit.
        parts.slice(0, -1).forEach((p) => expect(p.length).toBeGreaterThan(partBytes - 4));
        parts.forEach((p) => expect(p.length).toBeLessThanOrEqual(partBytes));
      }
    }
    expect(joinedBytes(await collect(utf8Parts({ name: "contents", text }, 6)))).toEqual(whole);
    expect(await collect(utf8Parts({ name: "contents", text: "" }))).toEqual([]);
  });
});
