// Text and number forms shared by the requests and the answers.

/**
 * The first `limit` characters of a text, counted as Unicode characters, so a cut never leaves
 * half of a surrogate pair (an emoji) behind.
 */
export function firstCharacters(text: string, limit: number): string {
  // A text of no more code units than the limit has no more characters either.
  if (text.length <= limit) return text;
  let units = 0;
  for (let count = 0; count < limit && units < text.length; count++) {
    const unit = text.charCodeAt(units);
    const pair =
      unit >= 0xd800 &&
      unit <= 0xdbff &&
      units + 1 < text.length &&
      (text.charCodeAt(units + 1) & 0xfc00) === 0xdc00;
    units += pair ? 2 : 1;
  }
  return text.slice(0, units);
}

/*
 * Times are seconds that came from whole milliseconds divided by 1000, so most of them are not
 * exact binary fractions: 1.45 is stored as 1.4499999999999999556, and rounding that number
 * directly gives 1.4. Rounding goes through the whole milliseconds instead, which recovers the
 * decimal value the time was made from, and then rounds it halves up in integer arithmetic.
 */
function wholeMilliseconds(seconds: number): number {
  return Math.round(seconds * 1000);
}

/** Seconds with one decimal, halves rounded up: 1.45 gives "1.5", 4.35 gives "4.4". */
export function oneDecimal(seconds: number): string {
  if (!Number.isFinite(seconds)) return String(seconds);
  const tenths = Math.floor((wholeMilliseconds(seconds) + 50) / 100);
  const magnitude = Math.abs(tenths);
  return `${tenths < 0 ? "-" : ""}${Math.floor(magnitude / 10)}.${magnitude % 10}`;
}

/** Seconds rounded to a whole number, halves up: 49.5 gives 50, -49.5 gives -49. */
export function wholeSeconds(seconds: number): number {
  if (!Number.isFinite(seconds)) return seconds;
  return Math.floor((wholeMilliseconds(seconds) + 500) / 1000);
}

/** Compares two times at millisecond precision, so float noise does not decide a tie. */
export function compareTimes(a: number, b: number): number {
  return wholeMilliseconds(a) - wholeMilliseconds(b);
}
