import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { Transcript } from "../../model/types";
import { farm, river } from "../testdata/smallProject";
import { buildSoundbitePrompt, lengthLimits } from "./prompt";
import { makeSegmentVersion } from "./segmentVersion";

// Expected texts are the request texts written out by hand, slots filled in.
const expected = (name: string) =>
  readFileSync(new URL(`../testdata/${name}`, import.meta.url), "utf8");

const outline = {
  centralStory: "A flood — $& and all.",
  storyBeats: [
    { order: 1, title: "The night", keyMoments: ["The water rising", "The warning"] },
    { order: 2, title: "After" },
  ],
  idealOpening: "The water rising",
  essentialMoments: ["The warning", "Leaving"],
};

/** The text between two known lines of the system text. */
function between(system: string, before: string, after: string): string {
  const start = system.indexOf(before);
  const end = system.indexOf(after, start);
  expect(start).toBeGreaterThanOrEqual(0);
  expect(end).toBeGreaterThan(start);
  return system.slice(start + before.length, end);
}

const afterRules = "no matter how punchy.\n";
const beforeRules = "- Use the exact text from the transcript";
const afterStarring = "It must be exceptional.\n";
const beforeOutput = "OUTPUT FORMAT:";

describe("soundbite request", () => {
  it("reads exactly as written with a range, pre-selection and an outline", () => {
    const { system, user } = buildSoundbitePrompt(river, {
      durationRange: { min: 10, max: 20 },
      autoSelect: true,
      outline,
    });
    expect(system).toBe(expected("soundbites-range-outline.system.txt"));
    expect(user).toBe(expected("soundbites-river.user.txt"));
  });

  it.each([
    {
      range: { min: 5, max: 30 },
      text: "- Each soundbite should be between 5 and 30 seconds. This is a strong target — if a clip falls a little outside the range, prefer the tightest version that is still a complete thought rather than padding it to fit. Under 3 seconds is too short. Over 45 seconds likely contains multiple ideas — split those.\n",
    },
    {
      range: { min: 3, max: 60 },
      text: "- Each soundbite should be between 3 and 60 seconds. This is a strong target — if a clip falls a little outside the range, prefer the tightest version that is still a complete thought rather than padding it to fit. Under 3 seconds is too short. Over 75 seconds likely contains multiple ideas — split those.\n",
    },
    {
      range: null,
      text: "- Choose clip boundaries based on natural speech patterns — complete sentences, pauses, thought endings. Never cut mid-sentence.\n- Short clips (5-15s) for punchy quotes, medium (15-45s) for stories and anecdotes, long (60s+) only when the thought truly requires it.\n",
    },
  ])("states the length rule for the range $range", ({ range, text }) => {
    const { system } = buildSoundbitePrompt(river, { durationRange: range, autoSelect: true });
    expect(between(system, afterRules, beforeRules)).toBe(text);
  });

  it.each([
    {
      autoSelect: true,
      withOutline: false,
      rules:
        '- Pre-select the strongest soundbites: emotionally powerful, highly quotable, or narratively essential moments. Mark these as "selected": true with a brief rationale.\n- Star no more than 20-30% of the clips you select. Starring is reserved for exceptional clips only.\n\n\n',
      selected: '"selected": true,',
    },
    {
      autoSelect: false,
      withOutline: false,
      rules: '- Set "selected": false for all soundbites. Do not pre-select any clips.\n\n\n',
      selected: '"selected": false,',
    },
    {
      // Without pre-selection the outline still steers the extraction.
      autoSelect: false,
      withOutline: true,
      rules:
        '- Set "selected": false for all soundbites. Do not pre-select any clips.\n\nSTORY CONTEXT (from full-transcript analysis — use this to guide your extraction):\n',
      selected: '"selected": false,',
    },
  ])(
    "states the selection rules (autoSelect $autoSelect, outline $withOutline)",
    ({ autoSelect, withOutline, rules, selected }) => {
      const { system } = buildSoundbitePrompt(river, {
        durationRange: null,
        autoSelect,
        ...(withOutline ? { outline } : {}),
      });
      expect(between(system, afterStarring, beforeOutput).startsWith(rules)).toBe(true);
      expect(system).toContain(`      ${selected}\n`);
      expect(system.match(/"selected": (true|false),/g)).toHaveLength(1);
    },
  );

  it("sends only speakers this transcript does not leave out, with their ids", () => {
    // farm: Ben speaks; Tom's id is an interviewer elsewhere but a subject here; Eve is
    // excluded and the second Tom is an interviewer.
    const { user } = buildSoundbitePrompt(farm, { durationRange: null, autoSelect: true });
    expect(user).toContain("Speakers: Ben (spk-ben), Tom (spk-tom)\n\n");
    expect(user).toContain('[12.0s - 15.4s] Ben (spk-ben): He said, "Enough."\n');
    expect(user).toContain("[15.5s - 15.9s] Tom (spk-tom): And the cows?\n");
    expect(user).not.toContain("I was never there.");
    expect(user).not.toContain("Thank you.");
  });

  it("gives a transcript whose only speaker is an interviewer no lines and no segment soundbites", () => {
    const interviewerOnly: Transcript = {
      ...river,
      speakers: [{ id: "spk-tom", label: "Speaker B", name: "Tom", role: "interviewer" }],
      segments: river.segments.filter((segment) => segment.speakerId === "spk-tom"),
    };
    const { user } = buildSoundbitePrompt(interviewerOnly, {
      durationRange: null,
      autoSelect: false,
    });
    expect(user).toBe(
      "=== TRANSCRIPT: river.mov ===\nTranscript ID: t-river\nSpeakers: \n\n\nPlease analyze this transcript and extract all meaningful soundbites.",
    );
    expect(makeSegmentVersion(interviewerOnly).soundbites).toEqual([]);
  });
});

describe("length limits", () => {
  it.each([
    { min: 5, max: 30, floor: 3, ceiling: 45, keptMin: 3, keptMax: 39 },
    { min: 10, max: 20, floor: 8, ceiling: 35, keptMin: 6, keptMax: 26 },
  ])("$min–$max s", ({ min, max, ...limits }) => {
    expect(lengthLimits({ min, max })).toEqual(limits);
  });
});

describe("makeSegmentVersion", () => {
  it("turns every segment of a kept speaker into an unstarred soundbite", () => {
    const version = makeSegmentVersion(river, "2026-03-01T10:00:00.000Z");
    expect(version).toMatchObject({
      label: "Original Segments",
      createdAt: "2026-03-01T10:00:00.000Z",
      isSegmentBased: true,
      durationRange: null,
    });
    expect(version).not.toHaveProperty("modelChoice");
    expect(version.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(
      version.soundbites.map(({ speakerName, speakerId, text, startTime, endTime }) => [
        speakerName,
        speakerId,
        text,
        startTime,
        endTime,
      ]),
    ).toEqual([
      ["Ana", "spk-ana", "The water rose. Dr. Weiss said “run!” and then", 1.45, 5.65],
      ["Ana", "spk-ana", "(laughs) It was U.S. Route 9.", 7.25, 9.95],
      ["Unknown", "spk-ghost", "Really?!", 10, 10.5],
    ]);
    const [first] = version.soundbites;
    expect(first).toMatchObject({
      transcriptId: "t-river",
      sourceFileName: "river.mov",
      aiSelected: false,
      userSelected: false,
    });
    expect(first?.durationSeconds).toBeCloseTo(4.2, 10);
    expect(first).not.toHaveProperty("rationale");
    expect(new Set(version.soundbites.map((s) => s.id)).size).toBe(3);
  });
});
