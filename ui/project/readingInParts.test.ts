import { afterEach, describe, expect, it, vi } from "vitest";
import { OutlineCutter, outlineFrom, type TextInParts } from "../model/textInParts";
import { parsedInParts } from "./readingInParts";

const MARK = "¦";

/** A text written with its outline marked where it splits, as the text and the offsets. */
function marked(source: string): { text: string; outline: number[] } {
  const outline: number[] = [];
  let text = "";
  source.split(MARK).forEach((piece, index) => {
    if (index > 0) outline.push(text.length);
    text += piece;
  });
  return { text, outline };
}

// Marks: after the array's "[", before each "," that begins a piece, before the array's "]".
const parsing = [
  {
    what: "characters of every width before and inside pieces",
    source: `{"id":"p","name":"Zürich","transcripts":[¦{"a":"😀"}¦,{"b":"é東"}¦,[1,[2]]¦],"narratives":[]}`,
  },
  {
    what: "surrogate pairs right at the edges",
    source: `{"😀":"😀","transcripts":[¦"😀😀"¦,"é"¦],"😀😀":"😀"}`,
  },
  { what: "whitespace around everything", source: `\n{ "transcripts" : [¦ 1 ¦,\t2 \r\n¦] }\r\n` },
  { what: "an empty array", source: `{"transcripts":[¦¦]}` },
  { what: "an empty array with space", source: `{"a":1,"transcripts":[¦ ¦],"b":[]}` },
  {
    what: "escapes and brackets in strings",
    source: `{"transcripts":[¦"a\\"],[", "\\\\"¦,"\\ud83d\\ude00\\u00e9"¦],"n":"東京"}`,
  },
  {
    what: "key order and repeated keys inside elements",
    source: `{"z":1,"transcripts":[¦{"b":1,"a":2,"b":3}¦,{"__proto__":{"x":1}}¦],"a":{"__proto__":5}}`,
  },
  { what: "pieces of several elements", source: `{"transcripts":[¦1,2,3¦,4¦,5,6.5e-3¦]}` },
  // Outlines the core never gives, for texts JSON.parse refuses: the same refusal.
  { what: "a byte-order mark first", source: `\uFEFF{"transcripts":[¦1¦]}` },
  { what: "a trailing comma in the last piece", source: `{"transcripts":[¦1¦,2,¦]}` },
  { what: "a cut text", source: `{"transcripts":[¦1¦,2¦]` },
  { what: "a bad number in a piece", source: `{"transcripts":[¦1¦,01¦]}` },
];

let parses: number[] = [];
afterEach(() => {
  vi.restoreAllMocks();
  parses = [];
});

/** Counts the lengths of the texts JSON.parse is given. */
function watchParses(): void {
  const parse = JSON.parse.bind(JSON);
  vi.spyOn(JSON, "parse").mockImplementation((text: string, reviver?) => {
    parses.push(text.length);
    return parse(text, reviver) as unknown;
  });
}

type Outcome = { value: string } | { error: string };

async function outcomeOf(work: () => unknown): Promise<Outcome> {
  try {
    return { value: JSON.stringify(await work()) };
  } catch (error) {
    return { error: String(error) };
  }
}

function cutAt(text: string, outline: number[], cuts: number[]): TextInParts | string {
  const cutter = new OutlineCutter(outline);
  let from = 0;
  for (const cut of [...cuts, text.length]) {
    cutter.push(text.slice(from, cut));
    from = cut;
  }
  return cutter.finish();
}

async function parsedAll(parts: TextInParts | string): Promise<unknown> {
  if (typeof parts === "string") throw new Error("not cut");
  return parsedInParts(parts, () => Promise.resolve());
}

describe("parsing a project file's text in the pieces of its outline", () => {
  it.each(parsing)("gives what JSON.parse gives: $what", async ({ source }) => {
    const { text, outline } = marked(source);
    const expected = await outcomeOf(() => JSON.parse(text));
    watchParses();
    // The text arriving in two chunks cut at every place, a surrogate pair's halves included.
    for (let cut = 0; cut <= text.length; cut++) {
      expect(await outcomeOf(() => parsedAll(cutAt(text, outline, [cut])))).toEqual(expected);
    }
    // Three chunks of every pair of places.
    for (let a = 0; a <= text.length; a += 3) {
      for (let b = a; b <= text.length; b += 2) {
        expect(await outcomeOf(() => parsedAll(cutAt(text, outline, [a, b])))).toEqual(expected);
      }
    }
    // A text that parses is never parsed whole where its pieces hold anything.
    if ("value" in expected && outline.at(-1)! > outline[0]!) {
      expect(parses).not.toContain(text.length);
    }
  });

  it("parses a text that parses only in its pieces, each with a turn, never the whole", async () => {
    const { text, outline } = marked(parsing[0]!.source);
    const parts = cutAt(text, outline, [5, 30, 31]);
    if (typeof parts === "string") throw new Error("not cut");
    let turns = 0;
    watchParses();
    const value = await parsedInParts(parts, () => {
      turns += 1;
      return Promise.resolve();
    });
    expect(value).toStrictEqual({
      id: "p",
      name: "Zürich",
      transcripts: [{ a: "😀" }, { b: "é東" }, [1, [2]]],
      narratives: [],
    });
    expect(turns).toBe(3);
    expect(parses).toEqual([
      `{"id":"p","name":"Zürich","transcripts":[],"narratives":[]}`.length,
      `[{"a":"😀"}]`.length,
      `[{"b":"é東"}]`.length,
      `[[1,[2]]]`.length,
    ]);
  });

  it("keeps the text whole when it ends before its outline does", () => {
    expect(cutAt(`{"transcripts":[1]}`, [16, 17, 40], [3])).toBe(`{"transcripts":[1]}`);
  });

  it.each([
    ["16,17,19", [16, 17, 19]],
    ["16,16", [16, 16]],
    ["16", null],
    ["", null],
    ["16,15", null],
    ["16, 17", null],
    ["16,x", null],
    ["-1,4", null],
    ["1,99999999999999999999", null],
  ])("reads the outline header %j", (header, expected) => {
    expect(outlineFrom(header)).toEqual(expected);
  });
});
