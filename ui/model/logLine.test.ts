import { describe, expect, it } from "vitest";
import { logLineOf } from "./logLine";

describe("logLineOf", () => {
  it.each([
    [
      "error",
      ["[anthropic] API test failed:", new Error("Anthropic error (401 Unauthorized)")],
      "error [anthropic] API test failed: Anthropic error (401 Unauthorized)",
    ],
    ["warn", ["[export]", "skipped", 3, "clips"], "warning [export] skipped 3 clips"],
    // A record passed along is left out whole; its message alone would be kept.
    [
      "error",
      ["[auto-save] failed", { segments: [{ text: "private words" }] }, { message: "disk full" }],
      "error [auto-save] failed disk full",
    ],
    ["error", ["untagged message", new Error("x")], null],
    ["warn", [new Error("[tag] not a string first")], null],
    ["error", [], null],
  ] as const)("%s %j", (level, args, line) => {
    expect(logLineOf(level, args)).toBe(line);
  });
});
