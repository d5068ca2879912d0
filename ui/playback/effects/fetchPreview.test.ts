import { describe, expect, it } from "vitest";
import { fetchPreview } from "./fetchPreview";

const PATH = "/home/ana/Films/Ana & Bo #1.mp4";
const UNPLAYABLE =
  "The media file Ana & Bo #1.mp4 could not be played. Its format may not be supported on this system.";

function answering(status: number, body: BodyInit) {
  const asked: string[] = [];
  const fetcher = ((address: string) => {
    asked.push(address);
    return Promise.resolve(new Response(body, { status }));
  }) as typeof fetch;
  return { asked, fetcher };
}

describe("fetchPreview", () => {
  it("asks the app's own origin for the range, the path encoded whole", async () => {
    const { asked, fetcher } = answering(200, new Uint8Array([1, 2, 3]));
    const result = await fetchPreview(PATH, 4, 6.5, undefined, fetcher);
    expect(asked).toEqual([
      "/__preview?path=%2Fhome%2Fana%2FFilms%2FAna%20%26%20Bo%20%231.mp4&start=4.000&end=6.500",
    ]);
    expect(result.ok && result.blob.size).toBe(3);
  });

  it.each([
    [
      "a refusal shows the core's words",
      403,
      "Tessaro can only reach files…",
      "Tessaro can only reach files…",
    ],
    ["a range too long shows the core's words", 400, "Too long.", "Too long."],
    ["a failed cut says the file could not be played", 500, "See app logs", UNPLAYABLE],
    ["an empty cut says the file could not be played", 200, "", UNPLAYABLE],
  ])("%s", async (_name, status, body, message) => {
    const { fetcher } = answering(status, body);
    expect(await fetchPreview(PATH, 0, 2, undefined, fetcher)).toEqual({ ok: false, message });
  });

  it("a failed request says the file could not be played", async () => {
    const fetcher = (() => Promise.reject(new TypeError("Load failed"))) as typeof fetch;
    expect(await fetchPreview(PATH, 0, 2, undefined, fetcher)).toEqual({
      ok: false,
      message: UNPLAYABLE,
    });
  });
});
