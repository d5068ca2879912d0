import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { emptyContext } from "../../model/helpers";
import type { NarrativeConfig } from "../../model/types";
import { fullContext, smallProjectTranscripts, river, farm } from "../testdata/smallProject";
import { buildStoryOutlinePrompt } from "./outline";
import { buildNarrativePrompt } from "./prompt";

// Expected texts are the request texts written out by hand, slots filled in.
const expected = (name: string) =>
  readFileSync(new URL(`../testdata/${name}`, import.meta.url), "utf8");

const auto: NarrativeConfig = {
  targetLengthSeconds: 0,
  modelChoice: "sonnet",
  enableNarration: false,
};

describe("rough-cut request", () => {
  it("reads exactly as written for Auto length, no narration, no structure", () => {
    const { system, user } = buildNarrativePrompt(smallProjectTranscripts, emptyContext(), auto);
    expect(system).toBe(expected("narrative-auto.system.txt"));
    expect(user).toBe(expected("narrative-auto.user.txt"));
  });

  it("reads exactly as written for 10:00 with narration, thematic structure and all context", () => {
    const config: NarrativeConfig = {
      targetLengthSeconds: 600,
      modelChoice: "gpt",
      enableNarration: true,
      storyArcId: "thematic",
    };
    const { system, user } = buildNarrativePrompt(smallProjectTranscripts, fullContext, config);
    expect(system).toBe(expected("narrative-600-thematic.system.txt"));
    expect(user).toBe(expected("narrative-600-thematic.user.txt"));
  });

  it.each([
    [100, "85 and 115 seconds (target: 1:40, i.e. 100s)", "create a 1:40 documentary"],
    [180, "153 and 207 seconds (target: 3:00, i.e. 180s)", "create a 3:00 documentary"],
    [45, "38 and 52 seconds (target: 45s, i.e. 45s)", "create a 45s documentary"],
    [300, "255 and 345 seconds (target: 5:00, i.e. 300s)", "create a 5:00 documentary"],
  ])("a target of %i s asks for %s", (target, range, closing) => {
    const { system, user } = buildNarrativePrompt([river], emptyContext(), {
      ...auto,
      targetLengthSeconds: target,
    });
    expect(system).toContain(`MUST be between ${range}`);
    expect(
      user.endsWith(`\n\nPlease analyze these transcripts and ${closing} rough cut narrative.`),
    ).toBe(true);
  });

  it("ends the rule list with the 90-second rule when nobody is left out", () => {
    const { system } = buildNarrativePrompt(
      [river].map((t) => ({ ...t, speakers: t.speakers.map((s) => ({ ...s, role: "subject" })) })),
      emptyContext(),
      auto,
    );
    expect(system).toContain(
      "Tangents, topic shifts, and repeated ideas are all valid cut points.\n\nBEFORE FINALIZING",
    );
    expect(system).not.toContain("Never include dialogue from these");
  });

  it("carries a feedback text in the editor feedback block instead of the closing request", () => {
    const { user } = buildNarrativePrompt(
      [farm],
      emptyContext(),
      { ...auto, targetLengthSeconds: 300 },
      "Shorter, please.",
    );
    expect(
      user.endsWith(
        "[16.0s - 20.1s] Ben: Plan A. was done... then we left.\n\n\n=== EDITOR FEEDBACK ===\nPlease revise the narrative based on this feedback:\nShorter, please.\n",
      ),
    ).toBe(true);
    expect(user).not.toContain("Please analyze");
  });

  it("names a structure heading with nothing after it for an unknown structure id", () => {
    const { system } = buildNarrativePrompt([farm], emptyContext(), {
      ...auto,
      storyArcId: "no-such-arc",
    });
    expect(system).toContain(
      "- Do NOT include narration suggestions.\n\nSTORY STRUCTURE:\n\n\nEDITORIAL APPROACH:",
    );
  });
});

describe("story outline request", () => {
  it("reads exactly as written, without a context block for an empty context", () => {
    const { system, user } = buildStoryOutlinePrompt(smallProjectTranscripts, emptyContext());
    expect(system).toBe(expected("outline.system.txt"));
    expect(user).toBe(expected("outline.user.txt"));
  });

  it("reads exactly as written with every context field", () => {
    expect(buildStoryOutlinePrompt(smallProjectTranscripts, fullContext).user).toBe(
      expected("outline-context.user.txt"),
    );
  });

  it("has the context block with the one line of the only field given", () => {
    const { user } = buildStoryOutlinePrompt([farm], { ...emptyContext(), tone: "Quiet" });
    expect(
      user.endsWith(
        "=== DOCUMENTARY CONTEXT ===\nTone: Quiet\n\nPlease analyze these transcripts and develop a story outline.",
      ),
    ).toBe(true);
  });
});
