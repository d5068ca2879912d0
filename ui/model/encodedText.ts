// Text that already carries its JSON string literal. Large texts (a project file) are built
// from cached pieces whose literals are cached too; the bridge then puts the literal into the
// command envelope as it is, instead of escaping the whole text again on every save.

export const ENCODED_TEXT = Symbol.for("tessaro.encodedText");

/** Told where a segment landed in the file: its first byte and the byte after its last. */
export type Placed = (start: number, end: number) => void;

/**
 * One piece of a text in order: text to send, or a range (first byte, length) of the file as
 * the same page last wrote it, which the core copies from there.
 */
export type BodySegment =
  | { text: string; placed?: Placed }
  | { copy: readonly [offset: number, length: number]; placed?: Placed };

/**
 * A text that is the new content of a file this page wrote before, most of it unchanged: it may
 * be sent as the changed text and ranges of that earlier write, which the core copies.
 */
export interface SpliceSource {
  /** The core's name of the earlier write of the file, or null when there is none. */
  readonly from: string | null;
  /** The text in order; ranges of the earlier write only when `copies` is true. */
  segments(copies: boolean): Iterable<BodySegment>;
  /** Told the core's name of this write once the file is written. */
  written(name: string): void;
}

export interface EncodedText {
  readonly [ENCODED_TEXT]: true;
  readonly text: string;
  /** `text` as a JSON string literal, quotes included. */
  readonly jsonLiteral: string;
  /** `text` as the flat strings it is joined from, in order, where the maker has them. */
  readonly parts?: () => Iterable<string>;
  /** Where the text is a file's new content that may be sent as what changed. */
  readonly splice?: SpliceSource;
}

export function isEncodedText(value: unknown): value is EncodedText {
  return typeof value === "object" && value !== null && ENCODED_TEXT in value;
}

/** For callers that have only the text. */
export function encodeText(text: string): EncodedText {
  return { [ENCODED_TEXT]: true, text, jsonLiteral: JSON.stringify(text) };
}
