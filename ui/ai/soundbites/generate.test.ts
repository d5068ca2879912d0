import { describe, expect, it } from "vitest";
import type { DurationRange } from "../../model/types";
import { FakeModel, soundbiteAnswer } from "../../testing/fakeModel";
import { river } from "../testdata/smallProject";
import { generateSoundbites, makeModelVersion } from "./generate";

const answered = (length: number, extra: object = {}) => ({
  text: `${length} s`,
  speakerName: "Ana",
  speakerId: "spk-ana",
  startTime: 100.1,
  endTime: 100.1 + length,
  selected: false,
  ...extra,
});

async function generate(answer: string, durationRange: DurationRange | null, autoSelect = true) {
  const model = new FakeModel([{ text: answer }]);
  const progress: string[] = [];
  const soundbites = await generateSoundbites(
    {
      transcript: river,
      modelChoice: "gpt",
      options: { durationRange, autoSelect },
      onProgress: (text) => progress.push(text),
    },
    { callModel: model.callModel },
  );
  return { soundbites, progress, model };
}

describe("generateSoundbites", () => {
  it.each([
    // The kept window is 0.6 × min to 1.3 × max, both ends included.
    { range: { min: 5, max: 30 }, lengths: [2.9, 3, 5, 30, 39, 39.1], kept: [3, 5, 30, 39] },
    { range: { min: 10, max: 20 }, lengths: [5.9, 6, 26, 26.1], kept: [6, 26] },
    { range: null, lengths: [0.5, 2.9, 120], kept: [0.5, 2.9, 120] },
  ])("keeps the answered lengths within $range", async ({ range, lengths, kept }) => {
    const answer = JSON.stringify({ soundbites: lengths.map((length) => answered(length)) });
    const { soundbites } = await generate(answer, range);
    expect(soundbites.map((s) => s.text)).toEqual(kept.map((length) => `${length} s`));
  });

  it("asks with the soundbite texts and takes the answer's picks, rationale only for picks", async () => {
    const answer = `Sure:\n\`\`\`json\n${JSON.stringify({
      soundbites: [
        answered(4, { selected: true, rationale: "Raw fear." }),
        answered(5, { rationale: "Not picked." }),
      ],
    })}\n\`\`\``;
    const { soundbites, progress, model } = await generate(answer, null, false);
    expect(progress).toEqual(["Analyzing river.mov..."]);
    const [request] = model.requests;
    expect(request).toMatchObject({ modelChoice: "gpt", maxTokens: 32768 });
    expect(request?.system).toContain('      "selected": false,\n');
    expect(request?.user.startsWith("=== TRANSCRIPT: river.mov ===\n")).toBe(true);

    const [picked, other] = soundbites;
    expect(picked).toMatchObject({
      transcriptId: "t-river",
      sourceFileName: "river.mov",
      speakerName: "Ana",
      speakerId: "spk-ana",
      text: "4 s",
      startTime: 100.1,
      endTime: 104.1,
      aiSelected: true,
      userSelected: false,
      rationale: "Raw fear.",
    });
    expect(picked?.durationSeconds).toBeCloseTo(4, 10);
    expect(other?.aiSelected).toBe(false);
    expect(other).not.toHaveProperty("rationale");
    expect(picked?.id).not.toBe(other?.id);
  });

  it("reads a fake model answer made of the transcript's own sentences", async () => {
    const model = new FakeModel(["auto"]);
    const soundbites = await generateSoundbites(
      {
        transcript: river,
        modelChoice: "sonnet",
        options: { durationRange: null, autoSelect: true },
      },
      { callModel: model.callModel },
    );
    expect(soundbites.map((s) => [s.text, s.startTime, s.endTime, s.aiSelected])).toEqual([
      ["The water rose. Dr. Weiss said “run!”", 1.5, 4.4, true],
      ["and then (laughs) It was U.S. Route 9.", 5.1, 10, false],
      ["Really?!", 10, 10.5, true],
    ]);
    expect(soundbiteAnswer(model.requests[0]!.user)).toContain('"speakerId": "spk-ghost"');
  });

  it.each([
    {
      answer: "I could not find any.",
      message:
        "Failed to parse soundbite response for river.mov. No JSON object or array found in response. Response:\nI could not find any.",
    },
    {
      answer: '{"clips": []}',
      message:
        'Failed to parse soundbite response for river.mov. The answer has no "soundbites" list.',
    },
  ])("fails naming the transcript for $answer", async ({ answer, message }) => {
    await expect(generate(answer, null)).rejects.toThrow(message);
  });

  it("drops answered items without numeric times instead of storing broken clips", async () => {
    const answer = JSON.stringify({
      soundbites: [answered(4), { ...answered(4), startTime: "12" }, null, "text"],
    });
    const { soundbites } = await generate(answer, null);
    expect(soundbites).toHaveLength(1);
  });

  it("passes the model's failure on unchanged", async () => {
    const model = new FakeModel([{ error: "OpenAI error (429 Too Many Requests): slow down" }]);
    await expect(
      generateSoundbites(
        {
          transcript: river,
          modelChoice: "gpt",
          options: { durationRange: null, autoSelect: true },
        },
        { callModel: model.callModel },
      ),
    ).rejects.toThrow(/^OpenAI error \(429 Too Many Requests\): slow down$/);
  });
});

describe("makeModelVersion", () => {
  it.each([
    { key: "gemini-pro", label: "AI (Gemini 3.1 Pro)" },
    { key: "claude-legacy", label: "AI (claude-legacy)" },
  ])("labels a selection of $key", ({ key, label }) => {
    const version = makeModelVersion(key, [], { min: 5, max: 30 }, "2026-03-01T10:00:00.000Z");
    expect(version).toMatchObject({
      label,
      soundbites: [],
      createdAt: "2026-03-01T10:00:00.000Z",
      isSegmentBased: false,
      durationRange: { min: 5, max: 30 },
      modelChoice: key,
    });
  });
});
