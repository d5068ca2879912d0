// The text of a call's answer body. A large text result may come compressed for the way (the
// core's deflate): WebKit hands a scheme answer to the page in small pieces, each a message
// between processes, so a tenth of the bytes is a tenth of the pieces. It is inflated and
// decoded as it streams in, so no single buffer of the whole file is ever made in the page.

/** The accept header's value, when this page can inflate answers; else null. */
export function acceptedEncoding(): string | null {
  return typeof DecompressionStream === "function" && typeof TextDecoderStream === "function"
    ? "deflate"
    : null;
}

/** The body as text, keeping a leading byte-order mark as the message channel does. */
export async function plainText(response: Response): Promise<string> {
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
}

/**
 * A compressed body as text, decoded exactly as `plainText` decodes the bytes it was made of
 * (characters split between pieces included, the byte-order mark kept). Rejects when the body
 * is cut short or is not what it says.
 */
export async function inflatedText(body: ReadableStream<BufferSource> | null): Promise<string> {
  if (body === null) throw new Error("The answer has no body to inflate");
  const inflated: ReadableStream<BufferSource> = body.pipeThrough(
    new DecompressionStream("deflate"),
  );
  const reader = inflated
    .pipeThrough(new TextDecoderStream("utf-8", { ignoreBOM: true }))
    .getReader();
  const pieces: string[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(value);
  }
  return pieces.join("");
}

/** A text answer's body, inflated when the core says it compressed it. */
export function answerText(response: Response, encodingHeader: string): Promise<string> {
  const encoding = response.headers.get(encodingHeader);
  if (encoding === null) return plainText(response);
  if (encoding === "deflate") return inflatedText(response.body);
  return Promise.reject(
    new Error(`The answer came in an encoding this page cannot read: ${encoding}`),
  );
}
