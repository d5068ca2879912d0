// The "Generated:" moment of the documents, in the user's locale forms of date and time. The
// moment, the locale and the time zone can be fixed so a document is reproducible in tests.

export interface TextClock {
  /** The moment of writing; now when absent. */
  now?: Date;
  /** A BCP 47 locale; the user's own when absent. */
  locale?: string;
  /** An IANA time zone; the user's own when absent. */
  timeZone?: string;
}

/** Date and time as the user's locale writes them, e.g. "15/12/2026 13:05:09" in en-GB (the
 * forms of toLocaleDateString and toLocaleTimeString). */
export function localDateTime(moment: Date, clock: TextClock = {}): string {
  const zone = clock.timeZone === undefined ? {} : { timeZone: clock.timeZone };
  const date = new Intl.DateTimeFormat(clock.locale, {
    ...zone,
    year: "numeric",
    month: "numeric",
    day: "numeric",
  }).format(moment);
  const time = new Intl.DateTimeFormat(clock.locale, {
    ...zone,
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  }).format(moment);
  return `${date} ${time}`;
}

export function generatedLine(clock: TextClock = {}): string {
  return `Generated: ${localDateTime(clock.now ?? new Date(), clock)}`;
}

export const RULE = "─".repeat(60);
export const DOUBLE_RULE = "═".repeat(60);
export const SHORT_RULE = "─".repeat(40);
