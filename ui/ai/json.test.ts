import { describe, expect, it } from "vitest";
import { extractJson } from "./json";

const NONE = "No JSON object or array found in response. Response:\n";
const BROKEN = "Found JSON-like structure but it failed to parse. Response:\n";
const UNBALANCED = "Unbalanced brackets in response. Response:\n";

describe("extractJson reads", () => {
  it.each([
    ["a bare object", '{"a":1}', { a: 1 }],
    ["a bare array with white space", "\n  [1, 2]\n", [1, 2]],
    ["a fenced json block with prose around it", 'Here:\n```json\n{"a":1}\n```\nDone.', { a: 1 }],
    ["a fenced block without a language word", 'Sure ```\n{"a":2}``` ok', { a: 2 }],
    ["the first of two fenced blocks", '```json {"a":1}``` and ```json {"a":2}```', { a: 1 }],
    [
      "an object with prose before and after",
      'Thinking... {"a":{"b":[1]}} That is all.',
      { a: { b: [1] } },
    ],
    ["past a closing brace inside a string", 'x {"q":"a } b","n":1} y', { q: "a } b", n: 1 }],
    [
      "past an escaped quote inside a string",
      'x {"q":"say \\"}\\" now","n":1} y',
      { q: 'say "}" now', n: 1 },
    ],
    ["past a backslash at the end of a string", 'x {"p":"C:\\\\","n":1} y', { p: "C:\\", n: 1 }],
    [
      "a fence inside a string (the block fails, the scan reads on)",
      'Note ```json {"code":"```x```","n":1}``` end',
      { code: "```x```", n: 1 },
    ],

    ["the small array of a footnote mark before the object", 'See [1] below. {"a":1}', [1]],
    [
      "brackets of the other kind as plain text",
      'x {"a":"[", "b":[1,[2]]} y',
      { a: "[", b: [1, [2]] },
    ],
  ])("%s", (_, text, value) => {
    expect(extractJson(text)).toEqual(value);
  });

  it("reads a value nested ten thousand arrays deep", () => {
    const deep = "[".repeat(10_000) + "]".repeat(10_000);
    let value = extractJson(`prose ${deep} prose`) as unknown[];
    for (let i = 1; i < 10_000; i++) value = value[0] as unknown[];
    expect(value).toEqual([]);
  });
});

describe("extractJson fails", () => {
  it.each([
    ["on an empty answer", "", NONE],
    [
      "on prose only",
      "I could not find any good clips.",
      NONE + "I could not find any good clips.",
    ],
    ["on a bare number (not an object or array)", "42", NONE + "42"],
    [
      "on a truncated object",
      'Here {"sections":[{"title":"A"',
      UNBALANCED + 'Here {"sections":[{"title":"A"',
    ],
    ["on an unterminated string", '{"a":"b}', UNBALANCED + '{"a":"b}'],
    ["on a balanced structure that is not JSON", "Use {this} please", BROKEN + "Use {this} please"],
    [
      "on a broken fenced block, whose first brace the scan also starts at",
      '```json\n{"a":1,}\n``` then {"b":2}',
      BROKEN + '```json\n{"a":1,}\n``` then {"b":2}',
    ],
    ["on NaN and single quotes", "{'a': NaN}", BROKEN + "{'a': NaN}"],
  ])("%s", (_, text, message) => {
    expect(() => extractJson(text)).toThrow(message);
    try {
      extractJson(text);
    } catch (error) {
      expect((error as Error).message).toBe(message);
    }
  });

  it("quotes only the first 500 characters, never half an emoji", () => {
    const text = "x".repeat(499) + "😀" + "tail ".repeat(1000);
    const message = (() => {
      try {
        extractJson(text);
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(message).toBe(NONE + "x".repeat(499) + "😀");
  });

  it("stops at the first balanced structure of a 5 MB answer that does not parse", () => {
    const text = "Intro {not json} " + '{"a":"' + "y".repeat(5_000_000) + '"}';
    expect(() => extractJson(text)).toThrow(BROKEN + text.slice(0, 500));
  });
});

/** The bracket scan as written out: one character at a time with in-string and escape flags. */
function referenceExtract(text: string): unknown {
  const parse = (t: string) => {
    try {
      const v: unknown = JSON.parse(t);
      return typeof v === "object" && v !== null ? v : undefined;
    } catch {
      return undefined;
    }
  };
  const fence = /```(?:json)?\s*([\s\S]*?)```/.exec(text);
  const fromFence = fence ? parse((fence[1] as string).trim()) : undefined;
  if (fromFence !== undefined) return fromFence;
  const whole = parse(text.trim());
  if (whole !== undefined) return whole;
  const brace = text.indexOf("{");
  const bracket = text.indexOf("[");
  if (brace < 0 && bracket < 0) return "none";
  const open = brace < 0 ? bracket : bracket < 0 ? brace : Math.min(brace, bracket);
  const [opener, closer] = text[open] === "{" ? ["{", "}"] : ["[", "]"];
  let depth = 0;
  let inString = false;
  let escape = false;
  for (let i = open; i < text.length; i++) {
    const ch = text[i];
    if (escape) {
      escape = false;
      continue;
    }
    if (inString && ch === "\\") escape = true;
    else if (ch === '"') inString = !inString;
    else if (!inString && ch === opener) depth++;
    else if (!inString && ch === closer && --depth === 0) {
      return parse(text.slice(open, i + 1)) ?? "broken";
    }
  }
  return "unbalanced";
}

describe("extractJson on random text", () => {
  it("agrees with the character-by-character scan", () => {
    let seed = 11;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const alphabet = ["{", "}", "[", "]", '"', "\\", "a", " ", ":", ",", "1", "`"];
    for (let round = 0; round < 3000; round++) {
      const length = 1 + Math.floor(rand() * 24);
      let text = "";
      for (let i = 0; i < length; i++) text += alphabet[Math.floor(rand() * alphabet.length)];
      let actual: unknown;
      try {
        actual = extractJson(text);
      } catch (error) {
        const message = (error as Error).message;
        actual = message.startsWith(NONE)
          ? "none"
          : message.startsWith(BROKEN)
            ? "broken"
            : message.startsWith(UNBALANCED)
              ? "unbalanced"
              : message;
      }
      expect([text, actual]).toEqual([text, referenceExtract(text)]);
    }
  });
});
