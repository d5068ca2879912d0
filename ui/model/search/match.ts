// Which lines of an indexed transcript hold every term of a query, and where in each line's text
// the terms stand (to be marked).

import type { LineIndex } from "./lineIndex";
import type { Query, Term } from "./query";

/** A stretch of a line's text, from `start` up to (not including) `end`. */
export type Range = readonly [start: number, end: number];

export interface LineMatch {
  /** The segment's position in its transcript. */
  segment: number;
  /** Where the terms stand in the segment's text, in order, not overlapping. */
  marks: Range[];
}

function termAt(index: LineIndex, term: Term, at: number, end: number): boolean {
  const { words } = term;
  const n = words.length;
  if (at + n > end) return false;
  for (let k = 0; k < n - 1; k++) {
    if (index.forms[at + k] !== words[k]) return false;
  }
  return (index.forms[at + n - 1] as string).startsWith(words[n - 1] as string);
}

/** Where a term found at word `at` stands in the text; a typed beginning marks only itself. */
function markOf(index: LineIndex, term: Term, at: number): Range {
  const lastAt = at + term.words.length - 1;
  const last = term.words[term.words.length - 1] as string;
  const form = index.forms[lastAt] as string;
  const start = index.starts[at] as number;
  const lastStart = index.starts[lastAt] as number;
  const lastEnd = index.ends[lastAt] as number;
  // Only where the written word and its compared form have the same length do the letters line up.
  const partial = last.length < form.length && lastEnd - lastStart === form.length;
  return [start, partial ? lastStart + last.length : lastEnd];
}

function merged(marks: Range[]): Range[] {
  marks.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const out: [number, number][] = [];
  for (const [start, end] of marks) {
    const last = out[out.length - 1];
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else out.push([start, end]);
  }
  return out;
}

/** The marks of a query in one segment, or null when some term is missing from it. */
export function matchSegment(index: LineIndex, query: Query, segment: number): LineMatch | null {
  if (query.terms.length === 0) return null;
  const first = index.firstOf[segment] as number;
  const end = index.firstOf[segment + 1] as number;
  if (first === end) return null;
  const marks: Range[] = [];
  for (const term of query.terms) {
    let found = false;
    for (let at = first; at < end; at++) {
      if (!termAt(index, term, at, end)) continue;
      found = true;
      marks.push(markOf(index, term, at));
    }
    if (!found) return null;
  }
  return { segment, marks: merged(marks) };
}

/** Every matching line of segments `from` up to `to` (all of them by default), in order. */
export function matchLines(
  index: LineIndex,
  query: Query,
  from = 0,
  to = index.firstOf.length - 1,
): LineMatch[] {
  const out: LineMatch[] = [];
  if (query.terms.length === 0) return out;
  for (let segment = from; segment < to; segment++) {
    const match = matchSegment(index, query, segment);
    if (match) out.push(match);
  }
  return out;
}

/** The text cut into plain and marked pieces, for drawing. */
export function markedPieces(
  text: string,
  marks: readonly Range[],
): { text: string; marked: boolean }[] {
  const pieces: { text: string; marked: boolean }[] = [];
  let at = 0;
  for (const [start, end] of marks) {
    if (start > at) pieces.push({ text: text.slice(at, start), marked: false });
    pieces.push({ text: text.slice(start, end), marked: true });
    at = end;
  }
  if (at < text.length) pieces.push({ text: text.slice(at), marked: false });
  return pieces;
}
