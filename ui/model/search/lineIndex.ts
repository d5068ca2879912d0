// The searchable form of one transcript: every word of every segment in its compared form, with
// where it stands in the segment's text. Made once per transcript record: the store replaces a
// transcript whenever it changes, so the record itself names the version an index was made of.

import type { Transcript } from "../types";
import { tokenize } from "./fold";

export interface LineIndex {
  transcript: Transcript;
  /** Compared forms of all words, segment after segment. */
  forms: string[];
  /** Offsets of each word in its segment's text. */
  starts: Int32Array;
  ends: Int32Array;
  /** Where each segment's words begin in `forms`; one more entry closes the last segment. */
  firstOf: Int32Array;
}

/** Makes an index in steps, so a long transcript need not hold the page for its whole length. */
export interface IndexBuilder {
  /** Indexes up to `segments` more segments; the finished index once all are done. */
  advance(segments: number): LineIndex | null;
}

export function indexBuilder(transcript: Transcript): IndexBuilder {
  const segments = Array.isArray(transcript.segments) ? transcript.segments : [];
  const forms: string[] = [];
  const starts: number[] = [];
  const ends: number[] = [];
  const firstOf = new Int32Array(segments.length + 1);
  let next = 0;
  let done: LineIndex | null = null;
  return {
    advance(count) {
      if (done) return done;
      const stop = Math.min(segments.length, next + Math.max(1, count));
      for (; next < stop; next++) {
        firstOf[next] = forms.length;
        const text = segments[next]?.text;
        for (const token of tokenize(typeof text === "string" ? text : "")) {
          forms.push(token.form);
          starts.push(token.start);
          ends.push(token.end);
        }
      }
      if (next < segments.length) return null;
      firstOf[segments.length] = forms.length;
      done = {
        transcript,
        forms,
        starts: Int32Array.from(starts),
        ends: Int32Array.from(ends),
        firstOf,
      };
      return done;
    },
  };
}

export function buildLineIndex(transcript: Transcript): LineIndex {
  return indexBuilder(transcript).advance(Number.MAX_SAFE_INTEGER) as LineIndex;
}

/**
 * Indexes kept by transcript record. A record no longer held anywhere (an edited or removed
 * transcript) lets its index go with it.
 */
export class LineIndexCache {
  private readonly made = new WeakMap<Transcript, LineIndex>();
  private readonly building = new WeakMap<Transcript, IndexBuilder>();

  get(transcript: Transcript): LineIndex | undefined {
    return this.made.get(transcript);
  }

  /** Works on the index of `transcript` for up to `segments` segments; the index when done. */
  advance(transcript: Transcript, segments: number): LineIndex | null {
    const ready = this.made.get(transcript);
    if (ready) return ready;
    let builder = this.building.get(transcript);
    if (!builder) {
      builder = indexBuilder(transcript);
      this.building.set(transcript, builder);
    }
    const index = builder.advance(segments);
    if (index) {
      this.made.set(transcript, index);
      this.building.delete(transcript);
    }
    return index;
  }
}
