import { describe, expect, it } from "vitest";
import { slicesOf, utf8InSteps } from "./transport";

describe("encoding a large body in steps", () => {
  it("gives exactly the bytes of the whole text, surrogate pairs included", async () => {
    const text = "a😀b".repeat(5) + "Zürich — 東京\n".repeat(3);
    const whole = new TextEncoder().encode(text);
    for (const size of [1, 2, 3, 7, 1000]) {
      const slices = [...slicesOf(text, size)];
      expect(slices.join("")).toBe(text);
      expect(await utf8InSteps({ name: "contents", text: "", parts: () => slices })).toEqual(whole);
    }
    expect(await utf8InSteps({ name: "contents", text })).toEqual(whole);
    expect(await utf8InSteps({ name: "contents", text: "" })).toEqual(new Uint8Array(0));
  });
});
