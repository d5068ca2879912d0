import { describe, expect, it } from "vitest";
import { emptyContext } from "../../model/helpers";
import { FakeModel } from "../../testing/fakeModel";
import { smallProjectTranscripts } from "../testdata/smallProject";
import { analyzeStory, storyOutlineSystemText } from "./outline";

async function analyze(model: FakeModel) {
  const progress: string[] = [];
  const outline = await analyzeStory(
    {
      transcripts: smallProjectTranscripts,
      context: emptyContext(),
      config: { modelChoice: "sonnet" },
      onProgress: (text) => progress.push(text),
    },
    { callModel: model.callModel },
  );
  return { outline, progress };
}

describe("analyzeStory", () => {
  it("asks the chosen model with the outline texts and returns the answer as it came", async () => {
    const model = new FakeModel([
      { text: 'Outline:\n```json\n{"centralStory": "A flood.", "extra": [1]}\n```' },
    ]);
    const { outline, progress } = await analyze(model);
    expect(outline).toEqual({ centralStory: "A flood.", extra: [1] });
    expect(progress).toEqual([
      "Reading full transcripts and developing story outline...",
      "Story outline complete.",
    ]);
    const [request] = model.requests;
    expect(request?.modelChoice).toBe("sonnet");
    expect(request?.maxTokens).toBe(8192);
    expect(request?.system).toBe(storyOutlineSystemText);
    // Whole segments, and the interviewer's question is not sent.
    expect(request?.user).toContain("[1.5s - 5.7s] Ana: The water rose.");
    expect(request?.user).not.toContain("What happened that night?");
  });

  it("fails with the outline message when the answer holds no JSON", async () => {
    const model = new FakeModel([{ text: "I need more material." }]);
    await expect(analyze(model)).rejects.toThrow(
      /^Failed to parse story outline response\. No JSON object or array found in response\. Response:\nI need more material\.$/,
    );
  });

  it("passes the model's failure on unchanged", async () => {
    const model = new FakeModel([{ error: "Google error (403 Forbidden): no" }]);
    await expect(analyze(model)).rejects.toThrow(/^Google error \(403 Forbidden\): no$/);
  });
});
