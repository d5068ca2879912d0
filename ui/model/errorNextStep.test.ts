import { describe, expect, it } from "vitest";
import { nextStepOf } from "./errorNextStep";

describe("nextStepOf", () => {
  it.each([
    ["Anthropic error (401 Unauthorized): invalid x-api-key", "check-key"],
    ['OpenAI error (403 Forbidden): "project has no access"', "check-key"],
    // The one service that answers a bad key with a 400 says so in words.
    [
      "Gemini error (400 Bad Request): API key not valid. Please pass a valid API key.",
      "check-key",
    ],
    ["Gemini error (400 Bad Request): contents is not specified", null],
    ["Invalid API key — check the value and try again.", "check-key"],
    ["Anthropic error (429 Too Many Requests): slow down", "wait"],
    ["OpenAI error (429): Rate limit reached for requests", "wait"],
    // A 401 that also mentions a quota is still a key to check.
    ["OpenAI error (401 Unauthorized): rate limit of a revoked key", "check-key"],
    // Numbers elsewhere in a message are no status.
    ["Anthropic error (529 Overloaded): busy", null],
    ["Clip 401 of 4290 could not be placed", null],
    ["", null],
  ])("%j", (message, step) => expect(nextStepOf(message)).toBe(step));
});
