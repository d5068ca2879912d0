// Text escaping and a small element writer. The writers build large documents (tens of
// thousands of elements for a long project), so output goes into an array of parts that is
// joined a few thousand parts at a time as it grows: no single join of the whole document holds
// the page, and the final text is a join of those few pieces.

// XML 1.0 has no form, not even a character reference, for C0 controls other than tab, line
// feed and carriage return, for U+FFFE and U+FFFF, or for a lone surrogate (an emoji's pair is
// one character and stays). One of them in a name makes the whole timeline unreadable, so each
// becomes U+FFFD, which keeps a visible mark where the name held something unreadable.
// eslint-disable-next-line no-control-regex -- matching control characters is the point
const FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/gu;
// eslint-disable-next-line no-control-regex -- the same characters, for the common case's test
const NEEDS_WORK = /[&<>"'\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/u;

export function escapeXml(text: string | null | undefined): string {
  if (text === undefined || text === null) return "";
  const value = String(text);
  if (!NEEDS_WORK.test(value)) return value;
  return value
    .replace(FORBIDDEN, "\uFFFD")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&apos;");
}

/** Parts joined into one piece at a time; the pieces are joined with the same separator. */
const PIECE_PARTS = 4096;

/** Collects the text of one document. Values given to `leaf` must already be escaped. */
export class XmlOut {
  private parts: string[] = [];
  private readonly pieces: string[] = [];

  private push(part: string): this {
    this.parts.push(part);
    if (this.parts.length >= PIECE_PARTS) {
      this.pieces.push(this.parts.join("\n"));
      this.parts = [];
    }
    return this;
  }

  raw(text: string): this {
    return this.push(text);
  }

  open(name: string, attributes = ""): this {
    return this.push(`<${name}${attributes}>`);
  }

  close(name: string): this {
    return this.push(`</${name}>`);
  }

  /** An element holding text (already escaped) or a number. */
  leaf(name: string, value: string | number): this {
    return this.push(`<${name}>${value}</${name}>`);
  }

  text(): string {
    if (this.pieces.length === 0) return this.parts.join("\n");
    return (this.parts.length === 0 ? this.pieces : [...this.pieces, this.parts.join("\n")]).join(
      "\n",
    );
  }
}

/** ` id="…"` with the value escaped. */
export function idAttribute(id: string): string {
  return ` id="${escapeXml(id)}"`;
}

export const XML_PROLOGUE = '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE xmeml>';
