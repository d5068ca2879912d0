// Title slates drawn by the page's canvas and written through the core, read back from disk:
// PNG of the project's size, white text in the middle of a black image. A refused write ends
// the run with the core's message, before any timeline is written.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { invoke, makeSandbox, startApp, writeGrantStore } from "./harness.mjs";

// The export effects the page registers for automation (test builds only).
async function inPage(driver, method, ...args) {
  return driver.executeAsyncScript(
    `const [method, args, done] = arguments;
     window.__tessaro_export__[method](...args).then(
       (value) => done({ ok: true, value: value ?? null }),
       (error) => done({ ok: false, message: String(error && error.message) }));`,
    method,
    args,
  );
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// A small PNG reader for 8-bit grey, RGB or RGBA images without interlacing.
function readPng(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(PNG_SIGNATURE), "PNG signature");
  let offset = 8;
  let header;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString("latin1", offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      header = {
        width: body.readUInt32BE(0),
        height: body.readUInt32BE(4),
        depth: body[8],
        colorType: body[9],
        interlace: body[12],
      };
    } else if (type === "IDAT") data.push(body);
    offset += 12 + length;
  }
  assert.equal(header.depth, 8);
  assert.equal(header.interlace, 0);
  const channels = { 0: 1, 2: 3, 6: 4 }[header.colorType];
  assert.ok(channels, `colour type ${header.colorType}`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = header.width * channels;
  const pixels = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const at = (x, y) => {
    const from = (y * header.width + x) * channels;
    if (channels === 1) return [pixels[from], pixels[from], pixels[from]];
    return Array.from(pixels.subarray(from, from + 3));
  };
  return { ...header, at };
}

function assertSlate(path, width, height) {
  const png = readPng(readFileSync(path));
  assert.deepEqual([png.width, png.height], [width, height]);
  for (const [x, y] of [
    [0, 0],
    [width - 1, height - 1],
    [5, height / 2],
    [width - 5, height / 2],
  ]) {
    assert.deepEqual(png.at(x, y), [0, 0, 0], `black at ${x},${y}`);
  }
  // The text sits in the middle band: some pixels there are white, none are coloured.
  let white = 0;
  const band = Math.round(height / 12);
  for (let y = height / 2 - band; y < height / 2 + band; y += 2) {
    for (let x = Math.round(width * 0.1); x < width * 0.9; x += 2) {
      const [r, g, b] = png.at(x, y);
      assert.ok(r === g && g === b, `grey at ${x},${y}`);
      if (r > 240) white += 1;
    }
  }
  assert.ok(white > 100, `white text pixels in the centre (${white})`);
}

describe("title slates", () => {
  let sandbox;
  let app;
  let exports;
  let locked;
  let readOnlySlate;

  before(async () => {
    sandbox = makeSandbox();
    exports = join(sandbox.home, "Documents", "Exports");
    locked = join(exports, "locked");
    mkdirSync(locked, { recursive: true });
    readOnlySlate = join(locked, "Second-Wind.png");
    writeGrantStore(sandbox, {
      trees: [exports],
      files: [readOnlySlate],
      read_only: [readOnlySlate],
    });
    app = await startApp(sandbox);
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("draws slates at 1080p and 4K and writes them as PNG files", async () => {
    const hd = await inPage(
      app.driver,
      "makeSlates",
      ["Love & Loss: Part 2"],
      join(exports, "hd"),
      {
        width: 1920,
        height: 1080,
      },
    );
    assert.deepEqual(hd, {
      ok: true,
      value: { "Love & Loss: Part 2": join(exports, "hd", "Love-Loss-Part-2.png") },
    });
    assertSlate(join(exports, "hd", "Love-Loss-Part-2.png"), 1920, 1080);

    const names = ["Homecoming", "A much longer theme name that has to wrap onto lines"];
    const uhd = await inPage(app.driver, "makeSlates", names, join(exports, "4k"), {
      width: 3840,
      height: 2160,
    });
    assert.equal(uhd.ok, true, uhd.message);
    assertSlate(join(exports, "4k", "Homecoming.png"), 3840, 2160);
    assertSlate(
      join(exports, "4k", "A-much-longer-theme-name-that-has-to-wrap-onto-lines.png"),
      3840,
      2160,
    );
  });

  it("writes a slate's own pixels: its file drawn back in the page equals the canvas exactly", async () => {
    for (const resolution of [
      { width: 1920, height: 1080 },
      { width: 3840, height: 2160 },
    ]) {
      const name = "Father's Silence";
      const made = await inPage(
        app.driver,
        "makeSlates",
        [name],
        join(exports, "exact"),
        resolution,
      );
      assert.equal(made.ok, true, made.message);
      const file = readFileSync(made.value[name]).toString("base64");
      const compared = await app.driver.executeAsyncScript(
        `const [file, name, resolution, done] = arguments;
         (async () => {
           const bytes = Uint8Array.from(atob(file), (c) => c.charCodeAt(0));
           const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), {
             colorSpaceConversion: "none",
             premultiplyAlpha: "none",
           });
           const canvas = document.createElement("canvas");
           canvas.width = bitmap.width;
           canvas.height = bitmap.height;
           const context = canvas.getContext("2d", { willReadFrequently: true });
           context.drawImage(bitmap, 0, 0);
           const back = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
           const source = window.__tessaro_export__.paintSlate(name, resolution);
           let differing = 0;
           let lit = 0;
           for (let i = 0; i < source.length; i++) {
             if (back[i] !== source[i]) differing++;
             if (i % 4 === 0 && source[i] > 0) lit++;
           }
           return { size: [bitmap.width, bitmap.height], bytes: back.length, differing, lit };
         })().then(done, (error) => done(String(error)));`,
        file,
        name,
        resolution,
      );
      assert.deepEqual(
        { ...compared, lit: compared.lit > 1000 },
        {
          size: [resolution.width, resolution.height],
          bytes: resolution.width * resolution.height * 4,
          differing: 0,
          lit: true,
        },
      );
    }
  });

  it("writes the thematic timeline after its slates, pointing at them", async () => {
    const xmlPath = join(exports, "Flood - Thematic Sequence.xml");
    const result = await inPage(
      app.driver,
      "exportThematicTimeline",
      request(["Homecoming"], join(exports, "slates"), xmlPath),
    );
    assert.deepEqual(result, { ok: true, value: null });
    assertSlate(join(exports, "slates", "Homecoming.png"), 1920, 1080);
    const xml = readFileSync(xmlPath, "utf8");
    assert.ok(xml.includes('<xmeml version="4">'));
  });

  it("ends at the first refused write with the core's message and writes no timeline", async () => {
    const direct = await invoke(app.driver, "write_binary_file_base64", {
      path: readOnlySlate,
      dataBase64: "AA==",
    });
    assert.equal(direct.ok, false);

    const xmlPath = join(exports, "Refused - Thematic Sequence.xml");
    const names = ["First Light", "Second Wind", "Third Act"];
    const result = await inPage(
      app.driver,
      "exportThematicTimeline",
      request(names, locked, xmlPath),
    );
    assert.deepEqual(result, { ok: false, message: direct.message });
    assert.ok(existsSync(join(locked, "First-Light.png")), "slates before the failure are written");
    assert.ok(!existsSync(readOnlySlate));
    assert.ok(!existsSync(join(locked, "Third-Act.png")), "nothing after the failure");
    assert.ok(!existsSync(xmlPath), "no timeline");
  });
});

// One interview whose one model pick falls under every theme of the request.
const interview = {
  id: "t1",
  sourceFileName: "A001.mov",
  mediaFilePath: "/media/A001.mov",
  speakers: [{ id: "s1", label: "Speaker A", name: "Ana", role: "subject" }],
  segments: [],
  words: [],
  importMethod: "assemblyai",
  rawText: "",
  durationSeconds: 60,
  soundbiteVersions: [
    {
      id: "v1",
      label: "AI (Claude Sonnet)",
      createdAt: "2026-01-01T00:00:00.000Z",
      isSegmentBased: false,
      durationRange: null,
      soundbites: [
        {
          id: "b1",
          transcriptId: "t1",
          sourceFileName: "A001.mov",
          speakerName: "Ana",
          speakerId: "s1",
          text: "We went home.",
          startTime: 1,
          endTime: 3,
          durationSeconds: 2,
          aiSelected: true,
          userSelected: false,
        },
      ],
    },
  ],
  activeSoundbiteVersionIndex: 0,
};

function request(themeNames, slatesFolder, xmlPath) {
  return {
    transcripts: [interview],
    themes: themeNames.map((name) => ({
      name,
      segments: [{ transcriptId: "t1", startTime: 0, endTime: 10 }],
    })),
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    sequenceName: "Flood - Thematic Sequence",
    xmlPath,
    slatesFolder,
    options: { offline: false, source: "ai", includeAiPicks: true, slateDurationSeconds: 5 },
  };
}
