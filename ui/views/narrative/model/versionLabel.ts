// How a narrative version reads in the version picker.

import { modelLabel } from "../../../ai/models";
import type { Narrative } from "../../../model/types";

const DATE_PARTS: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
};

/** Local date and time with abbreviated month, numeric day and hour, two-digit minute. */
export function localDateTime(timestamp: string, locale?: string, timeZone?: string): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return timestamp;
  return date.toLocaleString(locale, { ...DATE_PARTS, ...(timeZone ? { timeZone } : {}) });
}

/** "v2 · Claude Sonnet 4.6 · Mar 1, 9:30 AM · "Make the opening more dramati..."". */
export function versionLabel(
  narrative: Pick<Narrative, "modelChoice" | "createdAt" | "feedback">,
  index: number,
  formatDate: (timestamp: string) => string = (t) => localDateTime(t),
): string {
  const parts = [`v${index + 1}`];
  if (narrative.modelChoice) parts.push(modelLabel(narrative.modelChoice));
  parts.push(formatDate(narrative.createdAt));
  if (narrative.feedback) parts.push(`"${narrative.feedback.slice(0, 30)}..."`);
  return parts.join(" \u00b7 ");
}
