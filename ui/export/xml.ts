// Text escaping and a small element writer. The writers build large documents (tens of
// thousands of elements for a long project), so output goes into one array of parts that is
// joined once at the end.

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

/** Collects the text of one document. Values given to `leaf` must already be escaped. */
export class XmlOut {
  private readonly parts: string[] = [];

  raw(text: string): this {
    this.parts.push(text);
    return this;
  }

  open(name: string, attributes = ""): this {
    this.parts.push(`<${name}${attributes}>`);
    return this;
  }

  close(name: string): this {
    this.parts.push(`</${name}>`);
    return this;
  }

  /** An element holding text (already escaped) or a number. */
  leaf(name: string, value: string | number): this {
    this.parts.push(`<${name}>${value}</${name}>`);
    return this;
  }

  text(): string {
    return this.parts.join("\n");
  }
}

/** ` id="…"` with the value escaped. */
export function idAttribute(id: string): string {
  return ` id="${escapeXml(id)}"`;
}

export const XML_PROLOGUE = '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE xmeml>';
