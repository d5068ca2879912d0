import { describe, expect, it } from "vitest";
import type { Theme } from "../../model/types";
import {
  child,
  children,
  childText,
  clipItems,
  expectedDocument,
  normalise,
  parseXml,
} from "../../testing/xmemlStructure";
import { selectsA, selectsC, settings25 } from "./fixtures/tinyProject";
import { writeThematicXml } from "./thematic";

const themes: Theme[] = [
  { name: "Love & Loss: Part 2", segments: [{ transcriptId: "t1", startTime: 12, endTime: 16.5 }] },
  { name: "Leaving", segments: [{ transcriptId: "t1", startTime: 19, endTime: 22 }] },
  { name: "Unused", segments: [] },
];
const options = { offline: true, source: "segments" as const, includeAiPicks: false };

describe("writeThematicXml", () => {
  it("writes the tiny project with one slate as expected", () => {
    const xml = writeThematicXml(
      [selectsA, selectsC],
      themes,
      settings25,
      "Flood - Thematic Sequence",
      {
        ...options,
        slatePaths: new Map([["Love & Loss: Part 2", "/x/slates/Love-Loss-Part-2.png"]]),
        slateDurationSeconds: 5,
      },
    );
    expect(normalise(xml)).toBe(normalise(expectedDocument("thematic.expected.xml")));
  });

  it("marks each theme 5 s after the previous group's last clip; Other Clips only when used", () => {
    const root = parseXml(writeThematicXml([selectsA], themes, settings25, "T", options));
    const markers = children(child(root, "sequence"), "marker");
    // Group one: 1.0 s and 0.6 s of clips from 0; the second marker 5 s after 1.6 s.
    expect(markers.map((m) => [childText(m, "name"), childText(m, "in")])).toEqual([
      ["Love & Loss: Part 2", "0"],
      ["Leaving", "165"],
    ]);
    const firstOfLeaving = clipItems(root).find((i) => i.id === "v1-2");
    expect(firstOfLeaving?.start).toBe(165);
  });

  it("starts a slate at its marker and the theme's first clip right after it", () => {
    const slatePaths = new Map(themes.map((t) => [t.name, `/s/${t.name}.png`]));
    const frameRate = 23.976;
    const root = parseXml(
      writeThematicXml([selectsA], themes, { ...settings25, frameRate }, "T", {
        ...options,
        slatePaths,
        slateDurationSeconds: 5,
      }),
    );
    const items = clipItems(root).filter((i) => i.kind === "video" && i.track === 1);
    const markers = children(child(root, "sequence"), "marker").map((m) =>
      Number(childText(m, "in")),
    );
    const slates = items.filter((i) => i.id.startsWith("slate-"));
    expect(slates.map((s) => s.start)).toEqual(markers);
    for (const slate of slates) {
      const next = clipItems(root).find(
        (i) => i.kind === "video" && i.start >= slate.end && i !== slate,
      );
      expect(next?.start).toBe(slate.end);
    }
  });
});
