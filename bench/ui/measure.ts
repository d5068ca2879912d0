// What the interface benchmarks share: their command-line options, timing a piece of work as
// the median of several runs, and printing figures as a Markdown table for bench/README.md.

import { performance } from "node:perf_hooks";

/** The value after `--name` on the command line, or `fallback`. */
export function argument(name: string, fallback: string): string {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? (process.argv[at + 1] ?? fallback) : fallback;
}

/** Milliseconds `fn` takes once. */
export function time(fn: () => unknown): number {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

/** The middle value (the upper one of an even count): one slow run does not move it. */
export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] as number;
}

/**
 * The median time of `runs` runs of `fn`. By default one untimed run comes first, so the
 * figures are of optimised code; `prepare` runs untimed before every run (the warm-up too).
 */
export function medianTime(
  runs: number,
  fn: () => unknown,
  { warmUp = true, prepare }: { warmUp?: boolean; prepare?: () => void } = {},
): number {
  if (warmUp) {
    prepare?.();
    fn();
  }
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    prepare?.();
    samples.push(time(fn));
  }
  return median(samples);
}

/** Prints one row of a Markdown table. */
export function tableRow(cells: (string | number)[]): void {
  console.log(`| ${cells.join(" | ")} |`);
}

/** Prints the head of a Markdown table: the column names and the line under them. */
export function tableHead(columns: string[]): void {
  tableRow(columns);
  console.log(`|${"---|".repeat(columns.length)}`);
}
