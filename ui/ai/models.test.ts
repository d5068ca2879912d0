import { describe, expect, it } from "vitest";
import type { ApiKeyStatus } from "../model/types";
import {
  aiModels,
  availableModelChoices,
  createCallModel,
  defaultModelChoice,
  hasAnyAiKey,
  modelLabel,
  modelOptionText,
  type AiGenerateArgs,
} from "./models";
import { findStoryArc, storyArcs } from "./storyArcs";

const keys = (set: Partial<ApiKeyStatus>): ApiKeyStatus => ({
  anthropic: false,
  assemblyai: false,
  google: false,
  openai: false,
  ...set,
});

describe("model table", () => {
  it("offers the three models in order with their ids and labels", () => {
    expect(aiModels.map((m) => [m.key, m.provider, m.modelId, m.label, m.desc])).toEqual([
      ["sonnet", "anthropic", "claude-sonnet-4-6", "Claude Sonnet 4.6", "Balanced"],
      ["gemini-pro", "google", "gemini-3.1-pro-preview", "Gemini 3.1 Pro", "Google's best"],
      ["gpt", "openai", "gpt-5.4", "GPT-5.4", "OpenAI, 1M context"],
    ]);
    expect(modelOptionText(aiModels[1]!)).toBe("Gemini 3.1 Pro — Google's best");
    expect(modelLabel("gpt")).toBe("GPT-5.4");
    expect(modelLabel("claude-2")).toBe("claude-2");
  });

  it.each([
    [{}, [], "sonnet", false],
    [{ assemblyai: true }, [], "sonnet", false],
    [{ openai: true }, ["gpt"], "gpt", true],
    [{ google: true, openai: true }, ["gemini-pro", "gpt"], "gemini-pro", true],
    [{ anthropic: true, openai: true }, ["sonnet", "gpt"], "sonnet", true],
  ])("keys %o offer %o, default %s", (set, offered, fallback, any) => {
    expect(availableModelChoices(keys(set))).toEqual(offered);
    expect(defaultModelChoice(keys(set))).toBe(fallback);
    expect(hasAnyAiKey(keys(set))).toBe(any);
  });
});

describe("callModel", () => {
  it("sends the model's provider and id with the texts and limit, and returns the answer as it is", async () => {
    const sent: AiGenerateArgs[] = [];
    const callModel = createCallModel(async (args) => {
      sent.push(args);
      return "  {answer}  ";
    });
    await expect(callModel("gemini-pro", "sys", "user", 8192)).resolves.toBe("  {answer}  ");
    expect(sent).toEqual([
      {
        provider: "google",
        modelId: "gemini-3.1-pro-preview",
        system: "sys",
        userMessage: "user",
        maxTokens: 8192,
      },
    ]);
  });

  it("passes the core's failure on unchanged and refuses a key it does not know", async () => {
    const failing = createCallModel(async () => {
      throw new Error("No API key set for openai. Add it in Settings.");
    });
    await expect(failing("gpt", "s", "u", 1)).rejects.toThrow(
      /^No API key set for openai\. Add it in Settings\.$/,
    );
    await expect(failing("davinci", "s", "u", 1)).rejects.toThrow("Unknown model: davinci");
  });
});

describe("story structures", () => {
  it("lists the five structures in chip order and finds them by id", () => {
    expect(storyArcs.map((a) => [a.id, a.name])).toEqual([
      ["three-act", "Three-Act Structure"],
      ["heros-journey", "Hero's Journey"],
      ["parallel", "Parallel Stories"],
      ["chronological", "Chronological"],
      ["thematic", "Thematic Clusters"],
    ]);
    expect(findStoryArc("parallel")?.description).toBe(
      "Interweave multiple perspectives that converge on a shared theme.",
    );
    expect(findStoryArc("chronological")?.promptInstructions).toBe(
      "Structure the narrative chronologically:\n" +
        "- Begin with the earliest events or backstory mentioned in the interviews.\n" +
        "- Progress through time, using the subjects' recollections to build a timeline.\n" +
        "- Show cause and effect — how earlier events led to later ones.\n" +
        "- End with the present moment or future outlook.\n" +
        "Use section titles that reflect time periods or key events in sequence.",
    );
    expect(findStoryArc("five-act")).toBeUndefined();
  });
});
