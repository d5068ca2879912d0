import { describe, expect, it } from "vitest";
import { loadPreview } from "./streamPreview";

const PATH = "/home/ana/Films/Ana.mp4";
const UNPLAYABLE =
  "The media file Ana.mp4 could not be played. Its format may not be supported on this system.";

function box(name: string, body: number[]): number[] {
  const size = body.length + 8;
  return [0, 0, size >> 8, size & 255, ...[...name].map((c) => c.charCodeAt(0)), ...body];
}

// A cut in pieces, as the core streams it: its tracks (one AAC track) and a fragment.
function streamedCut(): Uint8Array[] {
  const esds = box("esds", [
    0,
    0,
    0,
    0,
    3,
    25,
    0,
    1,
    0,
    4,
    17,
    0x40,
    ...new Array(12).fill(0),
    5,
    2,
    0x12,
    0x10,
  ]);
  const mp4a = box("mp4a", [...new Array(28).fill(0), ...esds]);
  const stsd = box("stsd", [0, 0, 0, 0, 0, 0, 0, 1, ...mp4a]);
  const moov = box("moov", box("trak", box("mdia", box("minf", box("stbl", stsd)))));
  const all = [
    ...box("ftyp", [105, 115, 111, 109, 0, 0, 0, 0]),
    ...moov,
    ...box("moof", [1, 2]),
    ...box("mdat", [3, 4]),
  ];
  return [
    new Uint8Array(all.slice(0, 20)),
    new Uint8Array(all.slice(20, 90)),
    new Uint8Array(all.slice(90)),
  ];
}

const PLAIN = new Uint8Array([0, 0, 0, 8, 109, 100, 97, 116]);

function body(pieces: Uint8Array[]) {
  return new ReadableStream({
    start(controller) {
      pieces.forEach((p) => controller.enqueue(p));
      controller.close();
    },
  });
}

/** Answers the streamed form with `pieces` and the whole form with PLAIN; records what was asked. */
function answering(pieces: Uint8Array[], status = 200) {
  const asked: string[] = [];
  const fetcher = ((address: string) => {
    asked.push(address);
    const whole = address.endsWith("&whole=1");
    return Promise.resolve(
      new Response(body(whole && status === 200 && pieces.length > 0 ? [PLAIN] : pieces), {
        status,
      }),
    );
  }) as typeof fetch;
  return { asked, fetcher };
}

function element() {
  const media = {
    src: "",
    loads: 0,
    load() {
      media.loads++;
    },
  };
  return media as unknown as HTMLMediaElement & { loads: number };
}

const ADDRESS = "/__preview?path=%2Fhome%2Fana%2FFilms%2FAna.mp4&start=0.000&end=2.000";

describe("loadPreview", () => {
  it.each([
    ["no MediaSource", undefined, [`${ADDRESS}&whole=1`]],
    [
      "a MediaSource that does not take the tracks",
      { isTypeSupported: () => false },
      [ADDRESS, `${ADDRESS}&whole=1`],
    ],
  ])("with %s plays the plain cut whole from a blob", async (_what, support, addresses) => {
    const media = element();
    const { asked, fetcher } = answering(streamedCut());
    const loaded = await loadPreview(media, PATH, 0, 2, new AbortController().signal, {
      fetcher,
      mediaSource: support as never,
    });
    expect(loaded.ok && loaded.streamed).toBe(false);
    expect(asked).toEqual(addresses);
    expect(media.src).toMatch(/^blob:/);
    expect(media.loads).toBe(1);
    const played = await (await fetch(media.src)).arrayBuffer();
    expect([...new Uint8Array(played)]).toEqual([...PLAIN]);
  });

  it.each([
    ["an empty cut", [], 200, UNPLAYABLE],
    [
      "a refusal",
      [new TextEncoder().encode("The range to play has no valid start and end time.")],
      400,
      "The range to play has no valid start and end time.",
    ],
    ["a failed cut", [new TextEncoder().encode("details")], 500, UNPLAYABLE],
  ])(
    "%s shows today's message and leaves the element alone",
    async (_what, pieces, status, message) => {
      const media = element();
      const loaded = await loadPreview(media, PATH, 0, 2, new AbortController().signal, {
        fetcher: answering(pieces as Uint8Array[], status).fetcher,
        mediaSource: undefined,
      });
      expect(loaded).toEqual({ ok: false, message });
      expect(media.src).toBe("");
    },
  );

  it("leaves the element to the clip asked for since", async () => {
    const media = element();
    const controller = new AbortController();
    const fetcher = ((address: string) => {
      controller.abort();
      return answering(streamedCut()).fetcher(address);
    }) as typeof fetch;
    const loaded = await loadPreview(media, PATH, 0, 2, controller.signal, {
      fetcher,
      mediaSource: undefined,
    });
    expect(loaded.ok).toBe(false);
    expect(media.src).toBe("");
  });
});
