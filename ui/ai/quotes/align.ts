// Word-level alignment: how many words must change to turn one word list into another, which
// words of the second list the first one shares, and where a word list occurs (nearly) inside a
// long one.

export interface Alignment {
  /** Words inserted, dropped or replaced. */
  distance: number;
  /** For each word of `b`: whether it is paired with an equal word of `a`. */
  sharedB: boolean[];
}

/** Aligns two word lists (edit distance over words, with the pairing that achieves it). */
export function alignWords(a: readonly string[], b: readonly string[]): Alignment {
  const rows = a.length + 1;
  const cols = b.length + 1;
  const cost = new Uint32Array(rows * cols);
  for (let i = 0; i < rows; i++) cost[i * cols] = i;
  for (let j = 0; j < cols; j++) cost[j] = j;
  for (let i = 1; i < rows; i++) {
    for (let j = 1; j < cols; j++) {
      const same = a[i - 1] === b[j - 1];
      const diagonal = (cost[(i - 1) * cols + j - 1] as number) + (same ? 0 : 1);
      const up = (cost[(i - 1) * cols + j] as number) + 1;
      const left = (cost[i * cols + j - 1] as number) + 1;
      cost[i * cols + j] = Math.min(diagonal, up, left);
    }
  }
  const sharedB = new Array<boolean>(b.length).fill(false);
  let i = a.length;
  let j = b.length;
  while (i > 0 && j > 0) {
    const here = cost[i * cols + j] as number;
    const same = a[i - 1] === b[j - 1];
    if (here === (cost[(i - 1) * cols + j - 1] as number) + (same ? 0 : 1)) {
      if (same) sharedB[j - 1] = true;
      i--;
      j--;
    } else if (here === (cost[(i - 1) * cols + j] as number) + 1) {
      i--;
    } else {
      j--;
    }
  }
  return { distance: cost[rows * cols - 1] as number, sharedB };
}

/** One place where the needle occurs inside the haystack: words `start` to `end`, inclusive. */
export interface Occurrence {
  start: number;
  end: number;
  distance: number;
}

/**
 * Every end position where the needle occurs inside the haystack with at most `allowed` words
 * changed (approximate substring search: one column of the edit-distance table at a time, so
 * memory stays proportional to the needle).
 */
export function findOccurrences(
  needle: readonly string[],
  haystack: readonly string[],
  allowed: number,
): Occurrence[] {
  const m = needle.length;
  if (m === 0) return [];
  let cost = new Uint32Array(m + 1);
  let start = new Int32Array(m + 1);
  let nextCost = new Uint32Array(m + 1);
  let nextStart = new Int32Array(m + 1);
  for (let i = 0; i <= m; i++) {
    cost[i] = i;
    start[i] = 0;
  }
  const found: Occurrence[] = [];
  for (let j = 0; j < haystack.length; j++) {
    const word = haystack[j];
    nextCost[0] = 0;
    nextStart[0] = j + 1;
    for (let i = 1; i <= m; i++) {
      const diagonal = (cost[i - 1] as number) + (needle[i - 1] === word ? 0 : 1);
      const skipNeedle = (nextCost[i - 1] as number) + 1;
      const skipHaystack = (cost[i] as number) + 1;
      if (diagonal <= skipNeedle && diagonal <= skipHaystack) {
        nextCost[i] = diagonal;
        nextStart[i] = i === 1 ? j : (start[i - 1] as number);
      } else if (skipHaystack <= skipNeedle) {
        nextCost[i] = skipHaystack;
        nextStart[i] = start[i] as number;
      } else {
        nextCost[i] = skipNeedle;
        nextStart[i] = nextStart[i - 1] as number;
      }
    }
    if ((nextCost[m] as number) <= allowed) {
      found.push({
        start: Math.min(nextStart[m] as number, j),
        end: j,
        distance: nextCost[m] as number,
      });
    }
    [cost, nextCost] = [nextCost, cost];
    [start, nextStart] = [nextStart, start];
  }
  return found;
}
