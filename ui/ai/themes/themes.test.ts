import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { FakeModel } from "../../testing/fakeModel";
import type { Transcript } from "../../model/types";
import { farm, river, smallProjectTranscripts } from "../testdata/smallProject";
import { generateThemes, makeThemeVersion, themeVersionLabel } from "./generate";
import { buildThemeRequestText } from "./prompt";

const expected = (name: string) =>
  readFileSync(new URL(`../testdata/${name}`, import.meta.url), "utf8");

async function run(answer: string, transcripts: readonly Transcript[] = smallProjectTranscripts) {
  const model = new FakeModel([{ text: answer }]);
  const progress: string[] = [];
  const themes = await generateThemes(
    { transcripts, modelChoice: "gemini-pro", onProgress: (text) => progress.push(text) },
    { callModel: model.callModel },
  );
  return { themes, progress, model };
}

describe("theme request", () => {
  it("sends every segment of two transcripts, interviewers and excluded speakers included", () => {
    expect(buildThemeRequestText(smallProjectTranscripts)).toBe(expected("themes.user.txt"));
  });
});

describe("generateThemes", () => {
  it("asks with an empty system text and reports each step", async () => {
    const { progress, model } = await run('{"themes": []}');
    expect(model.requests).toEqual([
      {
        modelChoice: "gemini-pro",
        system: "",
        user: expected("themes.user.txt"),
        maxTokens: 32768,
      },
    ]);
    expect(progress).toEqual([
      "Preparing transcript data...",
      "Analyzing themes with AI...",
      "Parsing theme results...",
      "",
    ]);
  });

  it("ties ranges to transcripts by file name, the later of two equal names winning", async () => {
    const riverAgain: Transcript = { ...farm, id: "t-river-2", sourceFileName: "river.mov" };
    const answer = JSON.stringify({
      themes: [
        {
          name: "The night",
          segments: [
            { sourceFileName: "river.mov", startTime: 1.5, endTime: 10 },
            { sourceFileName: "elsewhere.mov", startTime: 1, endTime: 2 },
            { sourceFileName: "farm.mp4", startTime: 12, endTime: 20.1 },
          ],
        },
        { name: "Nowhere", segments: [{ sourceFileName: "gone.mp4", startTime: 0, endTime: 9 }] },
      ],
    });
    const { themes } = await run(`Here:\n${answer}`, [river, farm, riverAgain]);
    expect(themes).toEqual([
      {
        name: "The night",
        segments: [
          { transcriptId: "t-river-2", startTime: 1.5, endTime: 10 },
          { transcriptId: "t-farm", startTime: 12, endTime: 20.1 },
        ],
      },
      // Kept without ranges: it is shown, and matches no soundbite.
      { name: "Nowhere", segments: [] },
    ]);
  });

  it("groups a fake model's answer over the request's own lines", async () => {
    const model = new FakeModel(["auto"]);
    const themes = await generateThemes(
      { transcripts: smallProjectTranscripts, modelChoice: "sonnet" },
      { callModel: model.callModel },
    );
    expect(themes.map((theme) => theme.name)).toEqual(["Home", "Loss"]);
    expect(themes[0]?.segments[0]).toEqual({
      transcriptId: "t-river",
      startTime: 0.2,
      endTime: 1.3,
    });
    expect(themes.flatMap((theme) => theme.segments)).toHaveLength(9);
  });

  it.each([
    { answer: "No themes today.", message: /^No JSON object or array found in response\./ },
    { answer: '{"groups": []}', message: /^The theme answer has no "themes" list\.$/ },
    {
      answer: '{"themes": [{"name": "A"}]}',
      message: /^The theme answer has no "segments" list\.$/,
    },
  ])("fails for $answer", async ({ answer, message }) => {
    await expect(run(answer)).rejects.toThrow(message);
  });

  it("passes the model's failure on unchanged", async () => {
    const model = new FakeModel([{ error: "Google error (503 Service Unavailable): busy" }]);
    await expect(
      generateThemes(
        { transcripts: smallProjectTranscripts, modelChoice: "gemini-pro" },
        { callModel: model.callModel },
      ),
    ).rejects.toThrow(/^Google error \(503 Service Unavailable\): busy$/);
  });
});

describe("theme version", () => {
  it.each([
    { key: "gemini-pro", locale: "en-US", label: "Gemini 3.1 Pro — Mar 1" },
    { key: "sonnet", locale: "en-GB", label: "Claude Sonnet 4.6 — 1 Mar" },
    { key: "old-model", locale: "de-DE", label: "old-model — 1. März" },
  ])("labels a grouping of $key in $locale", ({ key, locale, label }) => {
    // Noon local time keeps the day the same in every time zone the test may run in.
    expect(themeVersionLabel(key, new Date(2026, 2, 1, 12), locale)).toBe(label);
  });

  it("records the model, the time and the themes", () => {
    const now = new Date(2026, 2, 1, 12, 30, 0, 5);
    const themes = [{ name: "A", segments: [] }];
    const version = makeThemeVersion("gpt", themes, now, "en-US");
    expect(version).toMatchObject({
      label: "GPT-5.4 — Mar 1",
      createdAt: now.toISOString(),
      modelChoice: "gpt",
      themes,
    });
    expect(version.id).toMatch(/^[0-9a-f-]{36}$/);
  });
});
