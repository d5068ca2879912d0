import { describe, expect, it } from "vitest";
import type { Narrative } from "../../../model/types";
import { canUndo, emptyHistory, popSnapshot, pushSnapshot, versionKey } from "./undoHistory";

const version = (id: string, sections: string[]): Narrative => ({
  id,
  createdAt: "",
  sections: sections.map((s) => ({
    id: s,
    title: s,
    description: "",
    editorialRationale: "",
    clips: [],
    durationSeconds: 0,
  })),
  totalDurationSeconds: 0,
  editorialSummary: "",
  themes: [],
  modelChoice: "sonnet",
});

describe("undo history", () => {
  it("hands a snapshot back only for the version it was taken from", () => {
    const v1 = version("n1", ["a", "b"]);
    const v2 = version("n2", ["x", "y"]);
    const k1 = versionKey("p", 0, v1);
    const k2 = versionKey("p", 1, v2);
    let history = pushSnapshot(emptyHistory, k1, v1);
    history = pushSnapshot(history, k1, version("n1", ["b", "a"]));

    // A revision made v2 current: it has no history, and v1's is kept for later.
    expect(canUndo(history, k2)).toBe(false);
    expect(popSnapshot(history, k2)).toBeNull();
    // Another record at v1's position (say a different project) does not take v1's snapshots.
    expect(canUndo(history, versionKey("p", 0, v2))).toBe(false);
    expect(canUndo(history, versionKey("q", 0, v1))).toBe(false);

    const first = popSnapshot(history, k1);
    expect(first?.snapshot.sections.map((s) => s.id)).toEqual(["b", "a"]);
    const second = first && popSnapshot(first.history, k1);
    expect(second?.snapshot).toBe(v1);
    expect(second && canUndo(second.history, k1)).toBe(false);
    expect(canUndo(history, null)).toBe(false);
  });
});
