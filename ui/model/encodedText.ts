// Text that already carries its JSON string literal. Large texts (a project file) are built
// from cached pieces whose literals are cached too; the bridge then puts the literal into the
// command envelope as it is, instead of escaping the whole text again on every save.

export const ENCODED_TEXT = Symbol.for("tessaro.encodedText");

export interface EncodedText {
  readonly [ENCODED_TEXT]: true;
  readonly text: string;
  /** `text` as a JSON string literal, quotes included. */
  readonly jsonLiteral: string;
  /** `text` as the flat strings it is joined from, in order, where the maker has them. */
  readonly parts?: () => Iterable<string>;
}

export function isEncodedText(value: unknown): value is EncodedText {
  return typeof value === "object" && value !== null && ENCODED_TEXT in value;
}

/** For callers that have only the text. */
export function encodeText(text: string): EncodedText {
  return { [ENCODED_TEXT]: true, text, jsonLiteral: JSON.stringify(text) };
}
