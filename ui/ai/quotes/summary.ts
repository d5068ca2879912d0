// The one line over a list of checked quotes.

import type { QuoteStatus } from "./check";

export interface QuoteCounts {
  total: number;
  differs: number;
  close: number;
  noTiming: number;
}

export function countStatuses(statuses: Iterable<QuoteStatus>): QuoteCounts {
  const counts: QuoteCounts = { total: 0, differs: 0, close: 0, noTiming: 0 };
  for (const status of statuses) {
    counts.total++;
    if (status === "differs") counts.differs++;
    else if (status === "close") counts.close++;
    else if (status === "no timing") counts.noTiming++;
  }
  return counts;
}

/**
 * "All 42 quotes match the transcript" or "3 of 42 quotes differ from the transcript". Quotes
 * whose transcript has no word timing cannot be confirmed, so they are named rather than
 * counted as matching. Empty when there is nothing to check.
 */
export function quoteSummary(counts: QuoteCounts): string {
  const { total, differs, noTiming } = counts;
  if (total === 0) return "";
  if (differs > 0) return `${differs} of ${total} quotes differ from the transcript`;
  if (noTiming === total) return "Quotes cannot be checked: the transcripts have no word timing";
  if (noTiming > 0) {
    return `${total - noTiming} of ${total} quotes match the transcript; ${noTiming} cannot be checked (no word timing)`;
  }
  return `All ${total} quotes match the transcript`;
}
