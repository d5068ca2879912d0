// A project file's text kept in the pieces the core's outline names, so that no string of the
// whole file is ever made: the object around the transcripts array, and the array's elements
// in pieces of a few megabytes each, cut at the commas between elements.

export interface TextInParts {
  /** The text up to and with the array's "[". */
  before: string;
  /** The array's contents between the outline's edges; every piece but the first starts with ",". */
  pieces: string[];
  /** The text from the array's "]" on. */
  after: string;
}

/**
 * The outline header's offsets (UTF-16 code units), or null when it is not a rising list of at
 * least the array's two edges.
 */
export function outlineFrom(header: string | null): number[] | null {
  if (header === null || !/^\d+(,\d+)+$/.test(header)) return null;
  const offsets = header.split(",").map(Number);
  for (const [i, offset] of offsets.entries()) {
    if (!Number.isSafeInteger(offset) || (i > 0 && offset < offsets[i - 1]!)) return null;
  }
  return offsets;
}

/**
 * Cuts text that arrives in chunks at the outline's offsets. Each cut-off segment is joined on
 * its own, a few megabytes at most; the whole is never joined.
 */
export class OutlineCutter {
  private readonly segments: string[] = [];
  private current: string[] = [];
  private offset = 0;
  private next = 0;

  constructor(private readonly outline: readonly number[]) {}

  push(chunk: string): void {
    let from = 0;
    while (this.next < this.outline.length) {
      const cut = this.outline[this.next]! - this.offset;
      if (cut > chunk.length) break;
      this.current.push(chunk.slice(from, cut));
      this.segments.push(this.current.join(""));
      this.current = [];
      from = cut;
      this.next += 1;
    }
    if (from < chunk.length) this.current.push(chunk.slice(from));
    this.offset += chunk.length;
  }

  /** The text in its parts; the whole text when it ended before the outline did. */
  finish(): TextInParts | string {
    const last = this.current.join("");
    this.current = [];
    if (this.next < this.outline.length) return [...this.segments, last].join("");
    const [before, ...pieces] = this.segments;
    return { before: before!, pieces, after: last };
  }
}

/** A text already whole, cut the same way. */
export function cutText(text: string, outline: readonly number[]): TextInParts | string {
  const cutter = new OutlineCutter(outline);
  cutter.push(text);
  return cutter.finish();
}

/** The whole text again, for a parse that must report what JSON.parse of it reports. */
export function joinedParts(parts: TextInParts): string {
  return parts.before + parts.pieces.join("") + parts.after;
}
