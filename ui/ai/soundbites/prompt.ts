// The soundbite request of one transcript: the rules steered by the options, and the transcript
// cut into timed sentences with speaker ids, without interviewers and excluded speakers.

import type { DurationRange, StoryOutline, Transcript } from "../../model/types";
import type { PromptPair } from "../narrative/prompt";
import { splitIntoSentences } from "../sentences";
import { isLeftOut } from "../speakers";
import { oneDecimal } from "../text";
import { speakerNames } from "../transcriptText";
import { soundbiteSystemTemplate } from "./systemTemplate";

export interface SoundbiteOptions {
  /** null: the model chooses the clip lengths. */
  durationRange: DurationRange | null;
  /** Whether the model pre-selects its favourites. */
  autoSelect: boolean;
  outline?: StoryOutline;
}

export interface LengthLimits {
  /** Shorter than this is called too short in the request. */
  floor: number;
  /** Longer than this is called too long in the request. */
  ceiling: number;
  /** The answered lengths that are kept, both ends included. */
  keptMin: number;
  keptMax: number;
}

export function lengthLimits(range: DurationRange): LengthLimits {
  // Integer ratios: 0.6 × 3 and 1.3 × 3 as floating products are not exactly 1.8 and 3.9.
  return {
    floor: Math.max(3, range.min - 2),
    ceiling: range.max + 15,
    keptMin: (range.min * 6) / 10,
    keptMax: (range.max * 13) / 10,
  };
}

function lengthRules(range: DurationRange | null): string {
  if (!range) {
    return (
      "- Choose clip boundaries based on natural speech patterns — complete sentences, pauses, thought endings. Never cut mid-sentence.\n" +
      "- Short clips (5-15s) for punchy quotes, medium (15-45s) for stories and anecdotes, long (60s+) only when the thought truly requires it."
    );
  }
  const { floor, ceiling } = lengthLimits(range);
  return `- Each soundbite should be between ${range.min} and ${range.max} seconds. This is a strong target — if a clip falls a little outside the range, prefer the tightest version that is still a complete thought rather than padding it to fit. Under ${floor} seconds is too short. Over ${ceiling} seconds likely contains multiple ideas — split those.`;
}

function selectionRules(autoSelect: boolean, hasOutline: boolean): string {
  const starLimit =
    "- Star no more than 20-30% of the clips you select. Starring is reserved for exceptional clips only.";
  if (!autoSelect)
    return '- Set "selected": false for all soundbites. Do not pre-select any clips.';
  if (hasOutline) {
    return (
      "- Pre-select soundbites that match the story outline's key moments, essential moments, ideal opening, or ideal closing. Mark as selected with rationale referencing the outline.\n" +
      "- Also select emotionally powerful or highly quotable moments using your editorial judgment.\n" +
      starLimit
    );
  }
  return (
    '- Pre-select the strongest soundbites: emotionally powerful, highly quotable, or narratively essential moments. Mark these as "selected": true with a brief rationale.\n' +
    starLimit
  );
}

// The outline is kept as the model gave it, so every member is checked before it is used; a
// missing text reads as empty rather than as "undefined".
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const textsOf = (value: unknown): string[] =>
  listOf(value).filter((item): item is string => typeof item === "string");

function storyContext(outline: StoryOutline): string {
  const beats = listOf(outline["storyBeats"])
    .map((beat) => {
      const record = typeof beat === "object" && beat !== null ? (beat as StoryOutline) : {};
      return `- ${textOf(record["title"])}: ${textsOf(record["keyMoments"]).join("; ")}`;
    })
    .join("\n");
  return (
    "\nSTORY CONTEXT (from full-transcript analysis — use this to guide your extraction):\n" +
    `Central story: ${textOf(outline["centralStory"])}\n\n` +
    "KEY MOMENTS TO PRIORITIZE:\n" +
    `${beats}\n\n` +
    `IDEAL OPENING MOMENT: ${textOf(outline["idealOpening"])}\n` +
    `IDEAL CLOSING MOMENT: ${textOf(outline["idealClosing"])}\n` +
    `ESSENTIAL MOMENTS (extract even if very short): ${textsOf(outline["essentialMoments"]).join("; ")}\n`
  );
}

export function buildSoundbiteSystemText(options: SoundbiteOptions): string {
  const slots: Record<string, string> = {
    "[[SLOT A]]": lengthRules(options.durationRange),
    "[[SLOT B]]": selectionRules(options.autoSelect, options.outline !== undefined),
    "[[SLOT C]]": options.outline ? storyContext(options.outline) : "",
    "[[SLOT D]]": options.autoSelect ? "true" : "false",
  };
  // A function replacement, so "$&" in an outline is written as it is.
  return soundbiteSystemTemplate.replace(/\[\[SLOT [A-D]\]\]/g, (marker) => slots[marker] ?? "");
}

/** The ids of the speakers this transcript leaves out; other transcripts' marks do not count. */
function leftOutIds(transcript: Transcript): Set<string> {
  return new Set(transcript.speakers.filter(isLeftOut).map((speaker) => speaker.id));
}

export function buildSoundbiteUserText(transcript: Transcript): string {
  const leftOut = leftOutIds(transcript);
  const speakers = transcript.speakers
    .filter((speaker) => !leftOut.has(speaker.id))
    .map((speaker) => `${speaker.name} (${speaker.id})`)
    .join(", ");
  const parts: string[] = [
    `=== TRANSCRIPT: ${transcript.sourceFileName} ===\n`,
    `Transcript ID: ${transcript.id}\n`,
    `Speakers: ${speakers}\n\n`,
  ];
  const nameOf = speakerNames(transcript);
  for (const segment of transcript.segments) {
    if (leftOut.has(segment.speakerId)) continue;
    const who = `${nameOf(segment.speakerId)} (${segment.speakerId})`;
    for (const sentence of splitIntoSentences(segment)) {
      parts.push(
        `[${oneDecimal(sentence.startTime)}s - ${oneDecimal(sentence.endTime)}s] ${who}: ${sentence.text}\n`,
      );
    }
  }
  parts.push("\nPlease analyze this transcript and extract all meaningful soundbites.");
  return parts.join("");
}

export function buildSoundbitePrompt(
  transcript: Transcript,
  options: SoundbiteOptions,
): PromptPair {
  return { system: buildSoundbiteSystemText(options), user: buildSoundbiteUserText(transcript) };
}
