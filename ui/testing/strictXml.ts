// Well-formedness as an editing application judges it on import, characters included: one
// character XML 1.0 forbids anywhere makes the whole document unreadable. fast-xml-parser's
// validator lets such characters through, so documents go through saxes, which checks every
// character against XML 1.0. saxes reads a lone high surrogate together with whatever follows
// it, so lone surrogates are looked for first: they have no UTF-8 form, and the bridge's JSON
// could not carry them to the file either.

import { SaxesParser } from "saxes";

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** Throws with the first fault of the document, if any. */
export function assertStrictXml(text: string): void {
  const lone = LONE_SURROGATE.exec(text);
  if (lone) {
    const unit = lone[0].charCodeAt(0).toString(16).toUpperCase();
    throw new Error(`not well-formed XML: lone surrogate U+${unit} at offset ${lone.index}`);
  }
  const parser = new SaxesParser({ position: true });
  let first: Error | undefined;
  parser.on("error", (error) => {
    first ??= error;
  });
  parser.write(text).close();
  if (first) throw new Error(`not well-formed XML: ${first.message}`);
}
