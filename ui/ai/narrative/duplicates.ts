// Removes clips that repeat a quote, or start within two seconds of another clip of the same
// interview; of each such pair the longer clip stays.

import type { Clip, Section } from "../../model/types";
import { compareTimes } from "../text";

export const START_PROXIMITY_SECONDS = 2;
export const WORD_OVERLAP_THRESHOLD = 0.6;

/** Trimmed, lower case, every run of white space one space. */
export function normalizeQuote(quote: unknown): string {
  return typeof quote === "string" ? quote.trim().toLowerCase().replace(/\s+/g, " ") : "";
}

/** A normalised quote with the forms the similarity test compares, made once per quote. */
interface QuoteForms {
  text: string;
  words: Set<string>;
  bare: string;
}

function quoteForms(text: string): QuoteForms {
  return {
    text,
    words: new Set(text.split(" ").filter((word) => word !== "")),
    bare: text
      .replace(/[^A-Za-z0-9_\s]/g, "")
      .replace(/\s+/g, " ")
      .trim(),
  };
}

function similarForms(a: QuoteForms, b: QuoteForms): boolean {
  let shared = 0;
  for (const word of a.words) if (b.words.has(word)) shared++;
  const union = a.words.size + b.words.size - shared;
  if (union > 0 && shared / union > WORD_OVERLAP_THRESHOLD) return true;
  const [shorter, longer] = b.bare.length < a.bare.length ? [b.bare, a.bare] : [a.bare, b.bare];
  return shorter !== "" && longer.includes(shorter);
}

/** Whether two normalised quotes say the same: mostly the same words, or one inside the other. */
export function isSimilarQuote(a: string, b: string): boolean {
  return similarForms(quoteForms(a), quoteForms(b));
}

interface Kept {
  quote: QuoteForms;
  clip: Clip;
}

interface WithSections {
  sections: Section[];
  totalDurationSeconds: number;
}

/**
 * The narrative without its duplicate clips, sections left empty removed and the durations
 * summed again. The given record is not changed; reserve material is not looked at.
 */
export function removeDuplicateClips<N extends WithSections>(narrative: N): N {
  const kept: Kept[] = [];
  const removed = new Set<string>();
  for (const section of narrative.sections) {
    for (const clip of section.clips) {
      const quote = quoteForms(normalizeQuote(clip.quoteText));
      let match = kept.findIndex(
        (entry) => entry.quote.text === quote.text || similarForms(quote, entry.quote),
      );
      if (match < 0) {
        match = kept.findIndex(
          (entry) =>
            entry.clip.transcriptId === clip.transcriptId &&
            Math.abs(compareTimes(entry.clip.startTime, clip.startTime)) <=
              START_PROXIMITY_SECONDS * 1000,
        );
      }
      if (match < 0) {
        kept.push({ quote, clip });
        continue;
      }
      const entry = kept[match] as Kept;
      if (compareTimes(clip.durationSeconds, entry.clip.durationSeconds) > 0) {
        removed.add(entry.clip.id);
        kept[match] = { quote, clip };
      } else {
        removed.add(clip.id);
      }
    }
  }

  const sections: Section[] = [];
  for (const section of narrative.sections) {
    const clips = section.clips.filter((clip) => !removed.has(clip.id));
    if (clips.length === 0) continue;
    let duration = 0;
    for (const clip of clips) duration += clip.durationSeconds;
    sections.push({ ...section, clips, durationSeconds: duration });
  }
  let total = 0;
  for (const section of sections) total += section.durationSeconds;
  return { ...narrative, sections, totalDurationSeconds: total };
}
