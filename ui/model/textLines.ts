// Free text (names, titles, quotes) placed into line-based documents. Names arrive in project
// files made by others, in speech-service labels and in Linux file names, which may hold any
// character but "/" and NUL: a line break in one would begin a line of its own, and a reader
// of the document (an editing application conforming a list, a person skimming an outline)
// would take it for part of the structure. Readers differ in what ends a line, so every
// character that some reader might take for a line end or a command goes.

// C0 controls, DEL, C1 controls (NEL among them) and the Unicode line and paragraph separators.
// eslint-disable-next-line no-control-regex -- matching control characters is the point
const CONTROLS = /\r\n|[\u0000-\u001F\u007F-\u009F\u2028\u2029]/g;
// eslint-disable-next-line no-control-regex -- as above, less the line feed
const CONTROLS_BUT_LINE_FEED = /[\u0000-\u0009\u000B-\u001F\u007F-\u009F]/g;
const LINE_ENDS = /\r\n|[\r\u0085\u2028\u2029]/g;

/** The text on one line: each control character or line end (CR LF as one) is a space. */
export function oneLine(text: string | null | undefined): string {
  return String(text ?? "").replace(CONTROLS, " ");
}

/**
 * A text that stands as a block of its own lines between empty lines (a summary, a narration
 * to be read aloud): its paragraphs stay, every line end is one line feed, and every other
 * control character is a space.
 */
export function textBlock(text: string | null | undefined): string {
  return String(text ?? "")
    .replace(LINE_ENDS, "\n")
    .replace(CONTROLS_BUT_LINE_FEED, " ");
}

/** At most `limit` code points, never ending in half an emoji's surrogate pair. */
export function capCodePoints(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = 0;
  for (let count = 0; count < limit && end < text.length; count++) {
    const code = text.codePointAt(end) ?? 0;
    end += code > 0xffff ? 2 : 1;
  }
  return text.slice(0, end);
}
