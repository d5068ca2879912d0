// Reads the JSON a model was asked for out of whatever it answered: a fenced block, the bare
// value, or a value with prose around it.

import { firstCharacters } from "./text";

const EXCERPT_CHARACTERS = 500;
const FENCE = "```";

export class JsonExtractionError extends Error {
  override name = "JsonExtractionError";
}

function fail(reason: string, text: string): never {
  throw new JsonExtractionError(
    `${reason} Response:\n${firstCharacters(text, EXCERPT_CHARACTERS)}`,
  );
}

/** Objects and arrays only: a bare number or text is not the value any request asks for. */
function parseStructure(text: string): object | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null ? value : undefined;
  } catch {
    return undefined;
  }
}

/** The content of the first fenced block (``` or ```json, then white space), untrimmed. */
function firstFencedBlock(text: string): string | undefined {
  const open = text.indexOf(FENCE);
  if (open < 0) return undefined;
  let start = open + FENCE.length;
  if (text.startsWith("json", start)) start += 4;
  while (start < text.length && /\s/.test(text[start] as string)) start++;
  const close = text.indexOf(FENCE, start);
  return close < 0 ? undefined : text.slice(start, close);
}

/**
 * Where the bracketed value that starts at `open` ends, or -1 when it never closes. Brackets
 * inside strings do not count, and an escaped quote does not end a string.
 */
function closingBracket(text: string, open: number): number {
  const QUOTE = 0x22;
  const opener = text.charCodeAt(open);
  // "]" and "}" sit two code points after "[" and "{".
  const closer = opener + 2;
  let depth = 0;
  // Answers are mostly text inside strings: a string is crossed by searching for its end
  // rather than character by character. The next backslash is remembered between strings.
  let backslash = -1;
  for (let i = open; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    if (ch === QUOTE) {
      let end = i + 1;
      for (;;) {
        const quote = text.indexOf('"', end);
        if (quote < 0) return -1;
        if (backslash < end && backslash !== Infinity) {
          const found = text.indexOf("\\", end);
          backslash = found < 0 ? Infinity : found;
        }
        if (backslash < quote) {
          // The character after the backslash is escaped, whatever it is.
          end = backslash + 2;
          continue;
        }
        i = quote;
        break;
      }
    } else if (ch === opener) {
      depth++;
    } else if (ch === closer && --depth === 0) {
      return i;
    }
  }
  return -1;
}

/** The parsed JSON object or array of an answer; fails with a message that quotes its start. */
export function extractJson(text: string): object {
  const fenced = firstFencedBlock(text);
  if (fenced !== undefined) {
    const value = parseStructure(fenced.trim());
    if (value !== undefined) return value;
  }
  const whole = parseStructure(text.trim());
  if (whole !== undefined) return whole;

  const brace = text.indexOf("{");
  const bracket = text.indexOf("[");
  if (brace < 0 && bracket < 0) fail("No JSON object or array found in response.", text);
  const open = brace < 0 ? bracket : bracket < 0 ? brace : Math.min(brace, bracket);
  const close = closingBracket(text, open);
  if (close < 0) fail("Unbalanced brackets in response.", text);
  const value = parseStructure(text.slice(open, close + 1));
  if (value === undefined) fail("Found JSON-like structure but it failed to parse.", text);
  return value;
}
