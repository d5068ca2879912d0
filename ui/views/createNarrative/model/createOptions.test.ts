import { describe, expect, it } from "vitest";
import { storyArcs } from "../../../ai/storyArcs";
import type { ApiKeyStatus } from "../../../model/types";
import {
  configToSend,
  effectiveModelChoice,
  generatingText,
  initialConfig,
  inputTokensText,
  isCustomTarget,
  isPresetSelected,
  modelOptions,
  storyArcChipName,
  targetFromMinutesText,
  targetLengthPresets,
  toggledTone,
} from "./createOptions";

const keys = (set: Partial<ApiKeyStatus>): ApiKeyStatus => ({
  anthropic: false,
  assemblyai: false,
  google: false,
  openai: false,
  ...set,
});

/** The labels of the chips shown selected, and whether the custom field is highlighted. */
function highlight(target: number): [string[], boolean] {
  return [
    targetLengthPresets.filter((p) => isPresetSelected(p, target)).map((p) => p.label),
    isCustomTarget(target),
  ];
}

describe("target length chips and the custom field", () => {
  it.each([
    [0, ["Auto"], false],
    [300, ["5 min"], false],
    [3600, ["60 min"], false],
    // A stored 7 minutes: no chip, the (empty) custom field is highlighted.
    [420, [], true],
    [301, [], true],
  ])("target %i highlights %o, custom %s", (target, chips, custom) => {
    expect(highlight(target)).toEqual([chips, custom]);
  });

  it("lists the presets in order", () => {
    expect(targetLengthPresets.map((p) => `${p.label}=${p.seconds}`)).toEqual([
      "Auto=0",
      "3 min=180",
      "5 min=300",
      "10 min=600",
      "15 min=900",
      "20 min=1200",
      "30 min=1800",
      "60 min=3600",
    ]);
  });

  it.each([
    ["7", 420],
    ["5", 300],
    ["12abc", 720],
    ["7.9", 420],
    ["0", undefined],
    ["", undefined],
    ["-3", undefined],
    ["abc", undefined],
  ])("typing %j sets the target to %s", (text, target) => {
    expect(targetFromMinutesText(text)).toBe(target);
  });

  it("typing 5 after a stored 420 selects the 5 min chip", () => {
    const target = targetFromMinutesText("5")!;
    expect(highlight(target)).toEqual([["5 min"], false]);
  });
});

describe("tone chips", () => {
  it.each([
    ["", "Intimate", "Intimate"],
    ["Intimate", "Intimate", ""],
    ["Cinematic", "Intimate", "Intimate"],
    ["intimate", "Intimate", "Intimate"],
  ])("%j clicking %s gives %j", (current, chip, next) => {
    expect(toggledTone(current, chip)).toBe(next);
  });
});

describe("story structure chips", () => {
  it("shorten three names and keep the others", () => {
    expect(storyArcs.map(storyArcChipName)).toEqual([
      "Three-Act",
      "Hero's Journey",
      "Parallel",
      "Chronological",
      "Thematic",
    ]);
  });
});

describe("model list", () => {
  it("with only an OpenAI key offers GPT-5.4 alone, chosen by default", () => {
    const only = keys({ openai: true });
    expect(modelOptions(only)).toEqual([{ key: "gpt", text: "GPT-5.4 — OpenAI, 1M context" }]);
    expect(initialConfig(undefined, only)).toEqual({
      targetLengthSeconds: 0,
      modelChoice: "gpt",
      enableNarration: false,
    });
  });

  it("lists every keyed provider in table order", () => {
    expect(modelOptions(keys({ openai: true, anthropic: true, google: true }))).toEqual([
      { key: "sonnet", text: "Claude Sonnet 4.6 — Balanced" },
      { key: "gemini-pro", text: "Gemini 3.1 Pro — Google's best" },
      { key: "gpt", text: "GPT-5.4 — OpenAI, 1M context" },
    ]);
    expect(modelOptions(keys({ assemblyai: true }))).toEqual([]);
  });

  it("adds the model on this machine last, and offers it alone for a project kept here", () => {
    const access = { ...keys({ anthropic: true }), localModel: "qwen3:8b" };
    expect(modelOptions(access)).toEqual([
      { key: "sonnet", text: "Claude Sonnet 4.6 — Balanced" },
      { key: "local:qwen3:8b", text: "qwen3:8b (on this machine)" },
    ]);
    const kept = { ...access, localOnly: true };
    expect(modelOptions(kept)).toEqual([
      { key: "local:qwen3:8b", text: "qwen3:8b (on this machine)" },
    ]);
    // The last cut was made in the cloud, before the project was kept here.
    const last = { targetLengthSeconds: 300, modelChoice: "sonnet", enableNarration: false };
    expect(initialConfig({ lastNarrativeConfig: last }, kept).modelChoice).toBe("sonnet");
    expect(configToSend(last, kept).modelChoice).toBe("local:qwen3:8b");
  });

  it.each([
    ["sonnet", { anthropic: true, openai: true }, "sonnet"],
    ["gpt", { anthropic: true, openai: true }, "gpt"],
    // The stored model's key was removed: the default of the remaining keys is used.
    ["sonnet", { openai: true }, "gpt"],
    ["gemini-pro", { anthropic: true, google: false }, "sonnet"],
    // Without any key the choice stays as stored; nothing can be sent anyway.
    ["gemini-pro", {}, "gemini-pro"],
  ])("stored %s with keys %o uses %s", (stored, set, used) => {
    expect(effectiveModelChoice(stored, keys(set))).toBe(used);
  });
});

describe("stored options", () => {
  it("start from the project's last configuration", () => {
    const last = {
      targetLengthSeconds: 420,
      modelChoice: "gemini-pro",
      enableNarration: true,
      storyArcId: "parallel",
    };
    expect(initialConfig({ lastNarrativeConfig: last }, keys({ anthropic: true }))).toEqual(last);
    expect(initialConfig({}, keys({ google: true }))).toEqual({
      targetLengthSeconds: 0,
      modelChoice: "gemini-pro",
      enableNarration: false,
    });
  });

  it("are sent with the model in use and without a structure id for Auto", () => {
    const auto = configToSend(
      { targetLengthSeconds: 300, modelChoice: "sonnet", enableNarration: false },
      keys({ google: true }),
    );
    expect(auto).toEqual({
      targetLengthSeconds: 300,
      modelChoice: "gemini-pro",
      enableNarration: false,
    });
    expect("storyArcId" in auto).toBe(false);
  });
});

describe("texts", () => {
  it.each([
    ["", 1, "Analyzing 1 transcript and constructing your documentary..."],
    ["", 3, "Analyzing 3 transcripts and constructing your documentary..."],
    ["", 0, "Analyzing 0 transcripts and constructing your documentary..."],
    ["Duration was off — retrying (1/2)...", 3, "Duration was off — retrying (1/2)..."],
  ])("status %j with %i transcripts reads %j", (status, n, text) => {
    expect(generatingText(status, n)).toBe(text);
  });

  it.each([
    [25500, "(~26K input tokens)"],
    [501, "(~1K input tokens)"],
    [499, "(~0K input tokens)"],
  ])("%i input tokens read %s", (tokens, text) => {
    expect(inputTokensText(tokens)).toBe(text);
  });
});
