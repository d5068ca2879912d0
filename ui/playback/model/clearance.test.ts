import { describe, expect, it } from "vitest";
import { clearanceScroll } from "./clearance";

describe("clearanceScroll", () => {
  it.each([
    ["a row well above the player", { top: 100, bottom: 160 }, 0],
    ["a row ending exactly at the gap", { top: 700, bottom: 788 }, 0],
    ["a row under the player", { top: 820, bottom: 880 }, 92],
    ["a row half under the player", { top: 760, bottom: 820 }, 32],
    ["a row taller than the room, its start kept in sight", { top: 300, bottom: 1400 }, 240],
    ["a row above the room's top", { top: 20, bottom: 900 }, 0],
  ])("%s scrolls %i", (_, row, scroll) => {
    // The player's top at 800 with a 12-pixel gap; the view's room starts at 60.
    expect(clearanceScroll(row, 800, 12, 60)).toBe(scroll);
  });
});
