import { describe, expect, it } from "vitest";
import { joinedBytes } from "../testing/bytes";
import { digestOfSegments, segmentParts, SpliceSteps, TextDigest } from "./bodyEncoding";
import type { Project } from "../model/types";
import { project, soundbiteVersion, transcript } from "../testing/sampleProject";
import {
  encodeProject,
  layoutOfText,
  MIN_COPIED_CHARS,
  warmSerialization,
  type FileLayout,
} from "../project/format";

// Compared as text: a deep comparison of megabytes of bytes is slow.
const textOf = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

/** What the core does with the steps: the sent bytes and ranges of the earlier file, in order. */
function applySteps(steps: string, data: Uint8Array, earlier: Uint8Array): Uint8Array {
  const out: Uint8Array[] = [];
  let used = 0;
  for (const step of steps === "" ? [] : steps.split(" ")) {
    if (step.startsWith("d")) {
      const length = Number(step.slice(1));
      out.push(data.subarray(used, used + length));
      used += length;
    } else {
      const [offset, length] = step.slice(1).split(",").map(Number) as [number, number];
      expect(offset + length).toBeLessThanOrEqual(earlier.length);
      out.push(earlier.subarray(offset, offset + length));
    }
  }
  expect(used).toBe(data.length);
  return joinedBytes(out);
}

/**
 * One save as the page sends it, to a file holding `disk` that this page wrote as `earlier`:
 * the bytes the file then holds, the bytes sent, and the layout remembered.
 */
async function save(p: Project, earlier: FileLayout | null, disk: Uint8Array | null) {
  let layout: FileLayout | null = null;
  const encoded = encodeProject(p, earlier, (next) => (layout = next));
  const copies = earlier !== null && disk !== null;
  const steps = copies ? new SpliceSteps() : null;
  const sent: Uint8Array[] = [];
  for await (const part of segmentParts(encoded.splice!.segments(copies), steps, 64 * 1024)) {
    sent.push(part.slice());
  }
  const data = joinedBytes(sent);
  const file = steps ? applySteps(steps.text(), data, disk!) : data;
  encoded.splice!.written(earlier ? `${Number(earlier.name) + 1}` : "1");
  return { file, sent: data.length, layout: layout as FileLayout | null };
}

// A project whose transcripts hold thousands of words, in text of every width.
function wordyProject(): Project {
  const transcripts = [0, 1, 2].map((t) => {
    const tid = `tr-${t}`;
    const words = Array.from({ length: 3000 }, (_, i) => ({
      word: i % 9 === 0 ? `Zürich "東京" 😀 ${i}` : `w${t}-${i}`,
      startTime: i / 3,
      endTime: i / 3 + 0.25,
      speakerId: "spk-1",
    }));
    return transcript({
      id: tid,
      words: words as never,
      rawText: words.map((w) => w.word).join(" "),
      soundbiteVersions: [soundbiteVersion(tid)],
    });
  });
  return project({ transcripts });
}

function starFirstBite(p: Project, t: number): Project {
  const transcripts = p.transcripts.map((tr, i) => {
    if (i !== t) return tr;
    const [version, ...rest] = tr.soundbiteVersions;
    const [bite, ...bites] = version!.soundbites;
    const starred = { ...version!, soundbites: [{ ...bite!, userSelected: true }, ...bites] };
    return { ...tr, soundbiteVersions: [starred, ...rest] };
  });
  return { ...p, transcripts };
}

describe("saves sent as what changed", () => {
  it("puts together exactly the new file from a small part of it and the last write", async () => {
    const first = wordyProject();
    const one = await save(first, null, null);
    expect(textOf(one.file)).toBe(JSON.stringify(first, null, 2));
    expect(one.sent).toBe(one.file.length);

    // What changed, and at most which share of the file is sent: only the pieces that changed,
    // and a changed list of words (a new record) whole.
    const changes: [string, (p: Project) => Project, number][] = [
      ["a star", (p) => starFirstBite(p, 1), 0.05],
      ["a name", (p) => ({ ...p, name: "A longer name — über alles" }), 0.05],
      [
        "one word",
        (p) => ({
          ...p,
          transcripts: p.transcripts.map((tr, i) =>
            i === 2
              ? { ...tr, words: tr.words.map((w, j) => (j === 1500 ? { ...w, word: "ß" } : w)) }
              : tr,
          ),
        }),
        0.4,
      ],
      ["a transcript removed", (p) => ({ ...p, transcripts: p.transcripts.slice(1) }), 0.05],
      ["nothing", (p) => ({ ...p }), 0.05],
    ];
    let current = first;
    let disk = one.file;
    let layout = one.layout;
    for (const [what, change, share] of changes) {
      current = change(current);
      const next = await save(current, layout, disk);
      expect(textOf(next.file), what).toBe(JSON.stringify(current, null, 2));
      expect(next.sent, what).toBeLessThan(next.file.length * share);
      disk = next.file;
      layout = next.layout;
    }
  });

  it("finds the pieces of the last write when two serializations ran side by side", async () => {
    // The idle warm-up and a save each make the pieces a cold project lacks, a step at a time:
    // here the save starts and is written while the warm-up is half-way, which then ends.
    const p = wordyProject();
    const warmUp = warmSerialization(p);
    for (let i = 0; i < 4; i++) warmUp.next();
    const one = await save(p, null, null);
    while (!warmUp.next().done);
    const starred = starFirstBite(p, 2);
    const two = await save(starred, one.layout, one.file);
    expect(textOf(two.file)).toBe(JSON.stringify(starred, null, 2));
    expect(two.sent).toBeLessThan(two.file.length * 0.05);
  });

  it("sends only what changed from a file it read, once its own text is shown to be the file's", async () => {
    const p = wordyProject();
    const fileText = JSON.stringify(p, null, 2);
    const file = new TextEncoder().encode(fileText);
    const digestOf = (bytes: Uint8Array) => {
      const digest = new TextDigest();
      digest.update(bytes);
      return digest.hex();
    };
    // What the core says of the read, and the page's own text of the project it parsed.
    const { layout, segments } = layoutOfText(p, "7");
    expect(await digestOfSegments(segments)).toBe(digestOf(file));
    const starred = starFirstBite(p, 1);
    const next = await save(starred, layout, file);
    expect(textOf(next.file)).toBe(JSON.stringify(starred, null, 2));
    expect(next.sent).toBeLessThan(next.file.length * 0.05);
    // A file that holds the same project in other formatting is not the page's text.
    const other = new TextEncoder().encode(JSON.stringify(p, null, 1));
    expect(digestOf(other)).not.toBe(digestOf(file));
    // Lanes as the core computes them ("a" is plain 32-bit FNV-1a e40c292c in its first half).
    expect(digestOf(new TextEncoder().encode("a"))).toBe("e40c292c8e543fc7");
    expect(digestOf(new TextEncoder().encode("Zürich — 東京 😀"))).toBe("3727d649b111d408");
  });

  it("sends everything when there is no earlier write to copy from", async () => {
    const p = wordyProject();
    const first = await save(p, null, null);
    // A layout of another text entirely: nothing of it is in the new project's pieces.
    const other = await save(wordyProject(), null, null);
    const next = await save(starFirstBite(p, 0), other.layout, other.file);
    expect(textOf(next.file)).toBe(JSON.stringify(starFirstBite(p, 0), null, 2));
    expect(next.sent).toBe(next.file.length);
    expect(first.layout).not.toBeNull();
  });

  it("never names a range for a piece too short to be worth it", async () => {
    const small = project({ name: "x" });
    const one = await save(small, null, null);
    const two = await save({ ...small, name: "y" }, one.layout, one.file);
    expect(two.sent).toBe(two.file.length);
    expect(two.file.length).toBeLessThan(MIN_COPIED_CHARS * 4);
  });
});

describe("splice steps", () => {
  it("merges neighbouring steps of one kind and keeps the rest in order", () => {
    const cases: [string, (s: SpliceSteps) => void, string][] = [
      ["nothing", () => {}, ""],
      ["data runs", (s) => (s.data(3), s.data(0), s.data(4)), "d7"],
      ["adjacent ranges", (s) => (s.copy(10, 5), s.copy(15, 2)), "c10,7"],
      ["ranges apart", (s) => (s.copy(10, 5), s.copy(16, 2)), "c10,5 c16,2"],
      ["backwards", (s) => (s.copy(10, 5), s.copy(0, 10)), "c10,5 c0,10"],
      ["mixed", (s) => (s.data(2), s.copy(0, 4), s.data(1), s.copy(4, 1)), "d2 c0,4 d1 c4,1"],
      ["empty range", (s) => (s.copy(3, 0), s.data(1)), "d1"],
    ];
    for (const [what, build, expected] of cases) {
      const steps = new SpliceSteps();
      build(steps);
      expect(steps.text(), what).toBe(expected);
    }
  });
});
