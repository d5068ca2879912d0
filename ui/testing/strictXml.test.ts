import { describe, expect, it } from "vitest";
import { assertStrictXml } from "./strictXml";

const inName = (text: string) => `<?xml version="1.0"?>\n<!DOCTYPE a>\n<a><name>${text}</name></a>`;
const inAttribute = (text: string) => `<?xml version="1.0"?><a id="${text}"/>`;

describe("the strict XML check", () => {
  it.each([
    ["U+0001", "x\u0001"],
    ["U+0008", "\u0008"],
    ["U+000B", "\u000B"],
    ["U+000C", "\u000C"],
    ["U+001F", "\u001F"],
    ["U+FFFE", "\uFFFE"],
    ["U+FFFF", "\uFFFF"],
    ["a lone high surrogate before a letter", "\uD800x"],
    ["a lone high surrogate at the end", "x\uDBFF"],
    ["a lone low surrogate", "x\uDC00"],
    ["a swapped pair", "\uDE00\uD83D"],
  ])("refuses %s in text and in an attribute", (_, text) => {
    expect(() => assertStrictXml(inName(text))).toThrow(/not well-formed/);
    expect(() => assertStrictXml(inAttribute(text))).toThrow(/not well-formed/);
  });

  it.each([
    ["an emoji", "😀"],
    ["tab, line feed and carriage return", "a\tb\nc\rd"],
    ["DEL and C1 controls", "\u007F\u0085\u009F"],
    ["U+FFFD and the non-character U+FDD0, which XML 1.0 allows", "\uFFFD\uFDD0"],
    ["escaped markup", "&amp;&lt;&gt;&quot;&apos;"],
  ])("accepts %s", (_, text) => {
    expect(() => assertStrictXml(inName(text))).not.toThrow();
    expect(() => assertStrictXml(inAttribute(text))).not.toThrow();
  });

  it("refuses what is not well-formed for other reasons", () => {
    expect(() => assertStrictXml("<a><b></a></b>")).toThrow(/not well-formed/);
    expect(() => assertStrictXml("<a>&</a>")).toThrow(/not well-formed/);
  });
});
