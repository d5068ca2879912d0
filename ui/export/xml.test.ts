import { describe, expect, it } from "vitest";
import { escapeXml, XmlOut } from "./xml";

/** A small deterministic generator (mulberry32), so a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// XML 1.0's Char production, written out on code points.
const isXmlChar = (c: number) =>
  c === 0x9 ||
  c === 0xa ||
  c === 0xd ||
  (c >= 0x20 && c <= 0xd7ff) ||
  (c >= 0xe000 && c <= 0xfffd) ||
  (c >= 0x10000 && c <= 0x10ffff);

const ENTITIES: Record<string, string> = {
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
  "&apos;": "'",
};

/** What a reader sees: the five entities back as characters; anything else stays. */
const unescape = (xml: string) => xml.replace(/&(amp|lt|gt|quot|apos);/g, (e) => ENTITIES[e]!);

/** The input as it should read back: each code point XML cannot hold is U+FFFD. */
function expectedReading(text: string): string {
  let out = "";
  for (const char of text) out += isXmlChar(char.codePointAt(0)!) ? char : "\uFFFD";
  return out;
}

/** The first code point of `xml` that may not stand in element text or a quoted attribute. */
function firstFault(xml: string): string | undefined {
  for (const char of xml) {
    const code = char.codePointAt(0)!;
    if (!isXmlChar(code) || "<>\"'".includes(char)) return `U+${code.toString(16)}`;
  }
  const bareAmpersand = /&(?!(amp|lt|gt|quot|apos);)/.exec(xml);
  return bareAmpersand ? `a bare & at ${bareAmpersand.index}` : undefined;
}

describe("escapeXml", () => {
  it.each([
    ["plain text", "Interview 01.mov", "Interview 01.mov"],
    ["markup", `Love & Loss <"it's">`, "Love &amp; Loss &lt;&quot;it&apos;s&quot;&gt;"],
    ["tab, line feed and carriage return", "a\tb\nc\rd", "a\tb\nc\rd"],
    [
      "C0 controls",
      "\u0000a\u0001\u0008\u000B\u000C\u000E\u001F",
      "\uFFFDa\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
    ],
    ["the two non-characters", "x\uFFFEy\uFFFF", "x\uFFFDy\uFFFD"],
    ["a lone high surrogate", "a\uD83Db", "a\uFFFDb"],
    ["a lone low surrogate", "a\uDE00b", "a\uFFFDb"],
    ["a swapped pair", "\uDE00\uD83D", "\uFFFD\uFFFD"],
    ["a lone high surrogate before a pair", "\uD83D😀", "\uFFFD😀"],
    ["emoji and other astral characters", "😀 𝄞 \u{10FFFF}", "😀 𝄞 \u{10FFFF}"],
    ["DEL and C1 controls, which XML 1.0 allows", "\u007F\u0085\u009F", "\u007F\u0085\u009F"],
    ["a forbidden character beside markup", "\u0001&\u0002", "\uFFFD&amp;\uFFFD"],
    ["nothing", "", ""],
  ])("writes %s", (_, text, expected) => {
    expect(escapeXml(text)).toBe(expected);
  });

  it.each([null, undefined])("writes %s as nothing", (value) => {
    expect(escapeXml(value)).toBe("");
  });

  it("leaves only XML characters for every code unit and every astral character", () => {
    for (let unit = 0; unit <= 0xffff; unit++) {
      const text = String.fromCharCode(unit);
      const xml = escapeXml(text);
      expect(firstFault(xml), `U+${unit.toString(16)}`).toBeUndefined();
      expect(unescape(xml)).toBe(expectedReading(text));
    }
    let astral = "";
    for (let code = 0x10000; code <= 0x10ffff; code++) astral += String.fromCodePoint(code);
    expect(escapeXml(astral) === astral).toBe(true);
  });

  it("leaves only XML characters in random mixes of all code points", () => {
    const next = random(20270102);
    const pick = (): string => {
      const kind = next();
      // Surrogates alone make lone ones and, by chance, pairs with their neighbours.
      if (kind < 0.25) return String.fromCharCode(0xd800 + Math.floor(next() * 0x800));
      if (kind < 0.45) return String.fromCharCode(Math.floor(next() * 0x20));
      if (kind < 0.55) return "&<>\"'\uFFFE\uFFFF"[Math.floor(next() * 7)]!;
      if (kind < 0.8) return String.fromCharCode(Math.floor(next() * 0x10000));
      return String.fromCodePoint(0x10000 + Math.floor(next() * 0x100000));
    };
    for (let run = 0; run < 2000; run++) {
      let text = "";
      const length = Math.floor(next() * 24);
      for (let i = 0; i < length; i++) text += pick();
      const xml = escapeXml(text);
      const shown = JSON.stringify(text);
      expect(firstFault(xml), shown).toBeUndefined();
      expect(unescape(xml), shown).toBe(expectedReading(text));
    }
  });
});

describe("XmlOut", () => {
  // The document is joined a piece of a few thousand parts at a time: around and across those
  // seams the text must be the parts one per line, nothing doubled, dropped or run together.
  it.each([0, 1, 4095, 4096, 4097, 8191, 8192, 8193, 12289])(
    "writes %i leaves one per line",
    (n) => {
      const out = new XmlOut().raw("<list>");
      for (let i = 0; i < n; i++) out.leaf("n", i);
      out.close("list");
      const lines = ["<list>", ...Array.from({ length: n }, (_, i) => `<n>${i}</n>`), "</list>"];
      expect(out.text()).toBe(lines.join("\n"));
    },
  );

  it("writes nothing for an empty document", () => {
    expect(new XmlOut().text()).toBe("");
  });
});
