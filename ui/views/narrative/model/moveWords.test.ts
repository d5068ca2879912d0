import { describe, expect, it } from "vitest";
import type { Clip, Section } from "../../../model/types";
import { cancelledWords, liftedWords, movedWords, overWords, quoteOpening } from "./moveWords";

const clip = (id: string, quoteText: string) => ({ id, quoteText }) as Clip;
const sections = [
  {
    id: "ff62bad9-s1",
    title: "Opening",
    clips: [
      clip("ff62bad9-c1", "We left at dawn."),
      clip("ff62bad9-c2", "I grew up in a house by the river."),
      clip("ff62bad9-c3", "  Nobody   asked   us  "),
      clip("ff62bad9-c4", "Later."),
      clip("ff62bad9-c5", "Then the rain."),
    ],
  },
  { id: "ff62bad9-s2", title: "The Flood", clips: [] },
] as unknown as Section[];

describe("quoteOpening", () => {
  it.each([
    ["I grew up in a house", "I grew up in…"],
    ["I grew up in", "I grew up in"],
    ["  spaced   out  words ", "spaced out words"],
    ["", ""],
  ])("%j", (text, opening) => expect(quoteOpening(text)).toBe(opening));
});

describe("what the live region reads", () => {
  const second = { kind: "clip", section: 0, clip: 1 } as const;
  it.each([
    [
      movedWords(sections, second, 2),
      "Moved clip 1.2 “I grew up in…” to position 3 of 5 in Opening.",
    ],
    [
      movedWords(sections, second, 1),
      "Clip 1.2 “I grew up in…” stays at position 2 of 5 in Opening.",
    ],
    [
      movedWords(sections, { kind: "section", section: 1 }, 0),
      "Moved section 2 “The Flood” to position 1 of 2.",
    ],
    [
      overWords(sections, second, 0),
      "Clip 1.2 “I grew up in…” is over position 1 of 5 in Opening.",
    ],
    [
      liftedWords(sections, { kind: "clip", section: 0, clip: 2 }),
      "Picked up clip 1.3 “Nobody asked us” at position 3 of 5 in Opening. Arrows move it, Space drops it, Escape cancels.",
    ],
    [
      cancelledWords(sections, { kind: "section", section: 0 }),
      "Move cancelled: section 1 “Opening” stays at position 1 of 2.",
    ],
  ])("%s", (text, expected) => {
    expect(text).toBe(expected);
    expect(text).not.toMatch(/ff62bad9/);
  });
});
