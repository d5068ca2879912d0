import { describe, expect, it } from "vitest";
import { capCodePoints, oneLine, textBlock } from "./textLines";

describe("oneLine", () => {
  it.each([
    ["CR LF as one line end", "a\r\nb", "a b"],
    ["LF CR as two", "a\n\rb", "a  b"],
    ["the edges of C0", "\u0000a\u001F", " a "],
    ["DEL and the edges of C1", "\u007F\u0080\u009F", "   "],
    ["the line and paragraph separators", "a\u2028b\u2029c", "a b c"],
    ["printable neighbours", " ~\u00A0\u2027\u202F", " ~\u00A0\u2027\u202F"],
    ["emoji", "😀 x", "😀 x"],
  ])("writes %s", (_, text, expected) => {
    expect(oneLine(text)).toBe(expected);
  });

  it.each([null, undefined])("writes %s as nothing", (value) => {
    expect(oneLine(value)).toBe("");
  });
});

describe("textBlock", () => {
  it.each([
    ["every line end as one line feed", "a\r\nb\rc\u0085d\u2028e\u2029f\ng", "a\nb\nc\nd\ne\nf\ng"],
    ["empty lines between paragraphs", "a\r\n\r\nb", "a\n\nb"],
    ["other controls as spaces", "a\tb\u000Bc\u000Cd\u0000e\u007F", "a b c d e "],
  ])("keeps %s", (_, text, expected) => {
    expect(textBlock(text)).toBe(expected);
  });
});

describe("capCodePoints", () => {
  it.each([
    ["shorter text whole", "abc", 5, "abc"],
    ["text of exactly the cap whole", "abc", 3, "abc"],
    ["emoji counted as one each", "😀😀😀", 3, "😀😀😀"],
    ["a cut before an emoji, not through it", "ab😀c", 3, "ab😀"],
    ["a cut right before an emoji", "ab😀c", 2, "ab"],
    ["nothing at a cap of 0", "abc", 0, ""],
  ])("keeps %s", (_, text, limit, expected) => {
    expect(capCodePoints(text, limit)).toBe(expected);
  });
});
