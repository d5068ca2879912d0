import { describe, expect, it } from "vitest";
import { estimateGenerationCost, formatCost } from "./cost";

const texts = (...lengths: number[]) => lengths.map((n) => ({ rawText: "x".repeat(n) }));

describe("generation cost estimate", () => {
  it.each([
    // 100 000 characters in two transcripts: (100 000 + 2 000) / 4 tokens in.
    ["sonnet", texts(60000, 40000), 25500, 0.0765 + 1.92, "~$2.00"],
    ["gemini-pro", texts(100000), 25500, 0.031875 + 0.64, "~$0.67"],
    ["gpt", texts(100000), 25500, 0.06375 + 1.28, "~$1.34"],
    // The overhead alone, rounded up to a whole token: 2001 / 4.
    ["sonnet", texts(1), 501, 0.001503 + 1.92, "~$1.92"],
    ["gpt", [], 500, 0.00125 + 1.28, "~$1.28"],
  ])("%s over %# counts %i input tokens", (model, transcripts, inputTokens, cost, shown) => {
    const estimate = estimateGenerationCost(transcripts, model, 128000);
    expect(estimate.inputTokens).toBe(inputTokens);
    expect(estimate.outputTokens).toBe(128000);
    expect(estimate.cost).toBeCloseTo(cost, 9);
    expect(formatCost(estimate.cost!)).toBe(shown);
  });

  it("has no price for a model it does not know", () => {
    expect(estimateGenerationCost(texts(10), "claude-2", 128000).cost).toBeUndefined();
    expect(estimateGenerationCost(texts(10), "toString", 128000).cost).toBeUndefined();
  });

  it.each([
    [0, "< $0.01"],
    [0.0099, "< $0.01"],
    [0.01, "~$0.01"],
    [0.125, "~$0.13"],
    [12.5, "~$12.50"],
  ])("shows %f dollars as %s", (dollars, text) => {
    expect(formatCost(dollars)).toBe(text);
  });
});
