import { describe, expect, it } from "vitest";
import { base64Of } from "./base64";

describe("base64Of", () => {
  it.each([
    { bytes: [], text: "" },
    { bytes: [0x4d], text: "TQ==" },
    { bytes: [0x4d, 0x61], text: "TWE=" },
    { bytes: [0x4d, 0x61, 0x6e], text: "TWFu" },
    { bytes: [0xff, 0xfe, 0x00], text: "//4A" },
  ])("writes $bytes as $text", ({ bytes, text }) => {
    expect(base64Of(new Uint8Array(bytes))).toBe(text);
  });

  it("writes bytes past its pieces as one text", () => {
    // Eight pieces and one byte more, every byte value many times over.
    const bytes = Uint8Array.from({ length: 0x10001 }, (_, i) => (i * 7 + (i >> 8)) & 0xff);
    expect(base64Of(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
