import { describe, expect, it } from "vitest";
import { asSentence } from "./errorText";

describe("asSentence", () => {
  it.each([
    [
      "The update server answered with HTTP 404 Not Found.",
      "The update server answered with HTTP 404 Not Found.",
    ],
    ["timeout", "timeout."],
    ["Is the server up?", "Is the server up?"],
    ["Stop!", "Stop!"],
    ["It said “no.”", "It said “no.”"],
    ["Loading…", "Loading…"],
    ["Ends with a stop. ", "Ends with a stop."],
    ["Version 1.2", "Version 1.2."],
    ["", "."],
  ])("%j reads %j", (message, sentence) => {
    expect(asSentence(message)).toBe(sentence);
  });
});
