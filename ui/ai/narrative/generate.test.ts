import { describe, expect, it } from "vitest";
import { emptyContext } from "../../model/helpers";
import type { Narrative, NarrativeConfig, Transcript, Word } from "../../model/types";
import { FakeModel, roughCutAnswer, type ModelStep } from "../../testing/fakeModel";
import { generateNarrative, type NarrativeRequest } from "./generate";
import { buildNarrativeUserText } from "./prompt";

// Eighty five-second sentences of distinct words, so totals land exactly where a test wants.
function fiveSecondLines(): Transcript {
  const words: Word[] = [];
  for (let i = 0; i < 80; i++) {
    ["alpha", "bravo", "charlie."].forEach((w, k) =>
      words.push({
        word: `${w.replace(".", "")}${i}${w.endsWith(".") ? "." : ""}`,
        startTime: i * 5 + (k * 5) / 3,
        endTime: k === 2 ? i * 5 + 5 : i * 5 + ((k + 1) * 5) / 3,
        confidence: 1,
        speakerId: "spk",
      }),
    );
  }
  return {
    id: "t-lines",
    sourceFileName: "lines.mov",
    mediaFilePath: "/media/lines.mov",
    speakers: [{ id: "spk", label: "Speaker A", name: "Ana", role: "subject" }],
    segments: [{ id: "seg", speakerId: "spk", text: "", startTime: 0, endTime: 400, words }],
    words,
    importMethod: "assemblyai",
    rawText: "",
    durationSeconds: 400,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

const config = (target: number): NarrativeConfig => ({
  targetLengthSeconds: target,
  modelChoice: "gemini-pro",
  enableNarration: false,
});

async function run(steps: ModelStep[], request: Partial<NarrativeRequest> = {}) {
  const model = new FakeModel(steps);
  const progress: string[] = [];
  const result = await generateNarrative(
    {
      transcripts: [fiveSecondLines()],
      context: emptyContext(),
      config: config(300),
      onProgress: (text) => progress.push(text),
      ...request,
    },
    { callModel: model.callModel },
  );
  return { result, requests: model.requests, progress };
}

const FEEDBACK_BLOCK =
  "\n\n\n=== EDITOR FEEDBACK ===\nPlease revise the narrative based on this feedback:\n";
const previous = { sections: [{ title: "Intro" }, { title: "The Flood" }] } as Narrative;

describe("generateNarrative", () => {
  it("retries a missed target twice with the duration error and returns the third cut", async () => {
    const { result, requests, progress } = await run([
      { totalSeconds: 250 },
      { totalSeconds: 240 },
      { totalSeconds: 230 },
    ]);
    expect(requests).toHaveLength(3);
    expect(requests.every((r) => r.maxTokens === 128000 && r.modelChoice === "gemini-pro")).toBe(
      true,
    );
    expect(
      requests[0]!.user.endsWith(
        "\n\n\nPlease analyze these transcripts and create a 5:00 documentary rough cut narrative.",
      ),
    ).toBe(true);
    expect(
      requests[1]!.user.endsWith(
        FEEDBACK_BLOCK +
          "DURATION ERROR: You generated 250 seconds of clips but the target is 300 seconds (acceptable: 255-345s). Your narrative is too short by 50 seconds. Add more clips to fill the target duration.\n",
      ),
    ).toBe(true);
    expect(
      requests[2]!.user.endsWith(
        FEEDBACK_BLOCK +
          "DURATION ERROR: You generated 240 seconds of clips but the target is 300 seconds (acceptable: 255-345s). Your narrative is too short by 60 seconds. Add more clips to fill the target duration.\n",
      ),
    ).toBe(true);
    expect(requests.some((r) => r.user.includes("REVISION BRIEF"))).toBe(false);
    expect(progress).toEqual([
      "Duration was off — retrying (1/2)...",
      "Duration was off — retrying (2/2)...",
    ]);
    expect(result.totalDurationSeconds).toBeCloseTo(230, 6);
    expect(result.modelChoice).toBe("gemini-pro");
    expect(result).not.toHaveProperty("feedback");
  });

  it("accepts a second total inside the range it told the model (260 s of 255-345 s)", async () => {
    const { result, requests } = await run([{ totalSeconds: 250 }, { totalSeconds: 260 }]);
    expect(requests).toHaveLength(2);
    expect(result.totalDurationSeconds).toBeCloseTo(260, 6);
  });

  it("sends a revision in range once, with the feedback block and the revision brief", async () => {
    const { result, requests, progress } = await run([{ totalSeconds: 300 }], {
      feedback: "More of the farm.",
      previous,
    });
    expect(requests).toHaveLength(1);
    expect(
      requests[0]!.user.endsWith(
        FEEDBACK_BLOCK +
          "More of the farm.\n\n=== REVISION BRIEF ===\nThe previous narrative had these sections: Intro, The Flood.\nEditor feedback: More of the farm.\nFocus your changes on the feedback above. Preserve the structure and sections not mentioned in the feedback. Do not discard material that is not being criticized.",
      ),
    ).toBe(true);
    expect(progress).toEqual([]);
    expect(result.feedback).toBe("More of the farm.");
  });

  it("drops the brief after a miss and follows the duration error with the editor's feedback", async () => {
    const { result, requests } = await run([{ totalSeconds: 400 }, { totalSeconds: 340 }], {
      feedback: "More of the farm.",
      previous,
    });
    expect(requests).toHaveLength(2);
    expect(
      requests[1]!.user.endsWith(
        FEEDBACK_BLOCK +
          "DURATION ERROR: You generated 400 seconds of clips but the target is 300 seconds (acceptable: 255-345s). Your narrative is too long by 100 seconds. Remove clips or use shorter segments to fit within the target.\n\nOriginal editor feedback: More of the farm.\n",
      ),
    ).toBe(true);
    expect(result.feedback).toBe("More of the farm.");
  });

  it("sends one request for Auto length, whatever the total", async () => {
    const { result, requests } = await run([{ totalSeconds: 20 }], { config: config(0) });
    expect(requests).toHaveLength(1);
    expect(result.totalDurationSeconds).toBeCloseTo(20, 6);
  });

  it.each([
    [255, 1],
    [345, 1],
    [250, 2],
    [350, 2],
  ])("a first total of %i s against 300 s takes %i request(s)", async (total, count) => {
    const { requests } = await run([{ totalSeconds: total }, { totalSeconds: 300 }]);
    expect(requests).toHaveLength(count);
  });

  it("cuts the context fields and the feedback by characters, keeping emoji whole", async () => {
    const description = "d".repeat(1999) + "😀" + "lost";
    const feedback = "f".repeat(4999) + "🌊" + "lost";
    const { requests, result } = await run([{ totalSeconds: 300 }], {
      context: { ...emptyContext(), description, tone: "t".repeat(600) },
      feedback,
    });
    const { system, user } = requests[0]!;
    expect(system).toContain(`\n- About: ${"d".repeat(1999)}😀\n- Tone: ${"t".repeat(500)}\n`);
    expect(user).toContain(`feedback:\n${"f".repeat(4999)}🌊\n`);
    expect(result.feedback).toBe("f".repeat(4999) + "🌊");
  });

  it("reads an answer whose first bracket never closes from its outermost braces", async () => {
    const user = buildNarrativeUserText([fiveSecondLines()], config(300));
    const answer = roughCutAnswer(user, 300).replace("Here is the cut.", "Items [ to follow:");
    const { result } = await run([{ text: answer }]);
    expect(result.totalDurationSeconds).toBeCloseTo(300, 6);
  });
});

const PARSE = "Failed to parse narrative response. ";
const fiveMegabytes = '{"editorialSummary":"' + "x".repeat(5_000_000);

describe("a bad answer ends in its message", () => {
  it.each([
    ["empty", "", PARSE + "No JSON object or array found in response. Response:\n"],
    [
      "prose only",
      "Sorry, I cannot help.",
      PARSE + "No JSON object or array found in response. Response:\nSorry, I cannot help.",
    ],
    [
      "truncated mid-JSON",
      'Sure: {"sections": [{"title": "A"',
      PARSE + 'Unbalanced brackets in response. Response:\nSure: {"sections": [{"title": "A"',
    ],
    [
      "a NaN total",
      '{"totalDurationSeconds": NaN, "sections": []}',
      PARSE +
        'Found JSON-like structure but it failed to parse. Response:\n{"totalDurationSeconds": NaN, "sections": []}',
    ],
    [
      "a 5 MB answer cut off",
      fiveMegabytes,
      PARSE + "Unbalanced brackets in response. Response:\n" + fiveMegabytes.slice(0, 500),
    ],
    [
      "a total as text",
      '{"totalDurationSeconds": "300", "sections": [{"title": "A", "clips": []}]}',
      "Response missing valid totalDurationSeconds",
    ],
    [
      "an overflowing total",
      '{"totalDurationSeconds": 1e999, "sections": [{"title": "A", "clips": []}]}',
      "Response missing valid totalDurationSeconds",
    ],
    [
      "sections as an object",
      '{"totalDurationSeconds": 5, "sections": {"title": "A"}}',
      "Response missing sections array",
    ],
    [
      "a title as a list",
      '{"totalDurationSeconds": 5, "sections": [{"title": ["A"], "clips": []}]}',
      "Section 0 missing title",
    ],
    [
      "times as text",
      '{"totalDurationSeconds": 5, "sections": [{"title": "A", "clips": [{"transcriptId": "t", "startTime": "1", "endTime": "9"}]}]}',
      "Section 0 clip 0 missing valid start/end times",
    ],
    [
      "deeply nested arrays",
      "[".repeat(100_000) + "]".repeat(100_000),
      "Response missing valid totalDurationSeconds",
    ],
    [
      "sections nested deep",
      '{"totalDurationSeconds": 5, "sections": ' + "[".repeat(50_000) + "]".repeat(50_000) + "}",
      "Section 0 is not an object",
    ],
  ])("%s", async (_, text, message) => {
    const failure = await run([{ text }]).then(
      () => undefined,
      (error: Error) => error.message,
    );
    expect(failure).toBe(message);
  });

  it("passes the model's failure on unchanged without a second request", async () => {
    const model = new FakeModel([{ error: "Anthropic error (429 Too Many Requests): slow down" }]);
    await expect(
      generateNarrative(
        { transcripts: [fiveSecondLines()], context: emptyContext(), config: config(300) },
        { callModel: model.callModel },
      ),
    ).rejects.toThrow(/^Anthropic error \(429 Too Many Requests\): slow down$/);
    expect(model.requests).toHaveLength(1);
  });
});
