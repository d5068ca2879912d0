import { describe, expect, it } from "vitest";
import type { ApiKeyStatus } from "../model/types";
import {
  aiModels,
  availableModelChoices,
  createCallModel,
  defaultModelChoice,
  effectiveChoice,
  findModel,
  hasAnyAiKey,
  localModelChoice,
  modelLabel,
  modelOptionText,
  type AiGenerateArgs,
} from "./models";
import { costText, estimateGenerationCost } from "./cost";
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

describe("the model on this machine", () => {
  it("reads as its name on this machine in every list, labels and cost line", () => {
    const local = findModel(localModelChoice("qwen3:8b"));
    expect(local).toEqual({
      key: "local:qwen3:8b",
      provider: "local",
      modelId: "qwen3:8b",
      label: "qwen3:8b (on this machine)",
      desc: "",
    });
    expect(modelOptionText(local!)).toBe("qwen3:8b (on this machine)");
    expect(modelLabel("local:llama3.1")).toBe("llama3.1 (on this machine)");
    const transcripts = [{ rawText: "x".repeat(40_000) }];
    expect(costText(estimateGenerationCost(transcripts, "local:m", 128000), "local:m")).toBe(
      "no cost",
    );
    expect(costText(estimateGenerationCost(transcripts, "sonnet", 128000), "sonnet")).toBe(
      "~$1.95",
    );
  });

  // Keys, the local model's name ("" for none) and "kept on this machine", with what is offered,
  // the default, whether any model can answer, and what a stored "sonnet" choice becomes.
  it.each([
    [{ anthropic: true }, "", false, ["sonnet"], "sonnet", true, "sonnet"],
    [{ anthropic: true }, "m", false, ["sonnet", "local:m"], "sonnet", true, "sonnet"],
    [{}, "m", false, ["local:m"], "local:m", true, "local:m"],
    [{}, "  ", false, [], "sonnet", false, "sonnet"],
    [{ anthropic: true, openai: true }, "m", true, ["local:m"], "local:m", true, "local:m"],
    [{ anthropic: true }, "", true, [], "local:", false, "sonnet"],
  ])(
    "keys %o, local %j, kept here %s offer %o, default %s",
    (set, localModel, localOnly, offered, fallback, any, effective) => {
      const access = { ...keys(set), localModel, localOnly };
      expect(availableModelChoices(access)).toEqual(offered);
      expect(defaultModelChoice(access)).toBe(fallback);
      expect(hasAnyAiKey(access)).toBe(any);
      expect(effectiveChoice("sonnet", access)).toBe(effective);
    },
  );

  it("goes to the core as the local provider; a kept project refuses every cloud model", async () => {
    const sent: AiGenerateArgs[] = [];
    let kept = true;
    const callModel = createCallModel(
      async (args) => {
        sent.push(args);
        return "answer";
      },
      () => kept,
    );
    await expect(callModel("local:qwen", "sys", "user", 32768)).resolves.toBe("answer");
    for (const cloud of ["sonnet", "gemini-pro", "gpt"]) {
      await expect(callModel(cloud, "s", "u", 1)).rejects.toThrow(
        'This project is set to "Keep this project on this machine": it is not sent to cloud services.',
      );
    }
    expect(sent).toEqual([
      { provider: "local", modelId: "qwen", system: "sys", userMessage: "user", maxTokens: 32768 },
    ]);
    kept = false;
    await expect(callModel("gpt", "s", "u", 1)).resolves.toBe("answer");
    expect(sent.map((a) => a.provider)).toEqual(["local", "openai"]);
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
