// The searchable form of one transcript: every word of every segment in its compared form, with
// where it stands in the segment's text. Made once per version of the transcript's segments: the
// store replaces the segment list whenever a line changes, so the list itself names the version
// an index was made of (a star or a speaker's new name leaves it, and the index, as they were).

import type { Segment, Transcript } from "../types";
import { tokenize } from "./fold";

export interface LineIndex {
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
 * Indexes kept by segment list. A list no longer held anywhere (an edited or removed
 * transcript) lets its index go with it.
 */
export class LineIndexCache {
  private readonly made = new WeakMap<readonly Segment[], LineIndex>();
  private readonly building = new WeakMap<readonly Segment[], IndexBuilder>();

  get(transcript: Transcript): LineIndex | undefined {
    return this.made.get(transcript.segments);
  }

  /** Works on the index of `transcript` for up to `segments` segments; the index when done. */
  advance(transcript: Transcript, segments: number): LineIndex | null {
    const key = transcript.segments;
    const ready = this.made.get(key);
    if (ready) return ready;
    let builder = this.building.get(key);
    if (!builder) {
      builder = indexBuilder(transcript);
      this.building.set(key, builder);
    }
    const index = builder.advance(segments);
    if (index) {
      this.made.set(key, index);
      this.building.delete(key);
    }
    return index;
  }
}
