// The channels to the shell: the core's commands, answered with a Promise, and the window's own.

/** The text argument that travels as the body of a call over the scheme. */
export interface CallBody {
  name: string;
  text: string;
  /** `text` as the flat strings it is joined from, where the caller has them. */
  parts?: () => Iterable<string>;
}

export interface Transport {
  /** Sends one encoded `{cmd, args}` envelope; resolves with the command's JSON value. */
  post(envelope: string): Promise<unknown>;
  /**
   * The path for large payloads, where the shell offers one: the same command with the same
   * arguments, `body` (when given) taken out of `args` and sent as it is. Resolves with the
   * command's value exactly as `post` would.
   */
  call?(cmd: string, args: Record<string, unknown>, body?: CallBody): Promise<unknown>;
  /** Asks the window shell to close the main window, which ends the application. */
  closeWindow(): void;
}

interface MessageHandler {
  postMessage(message: string): unknown;
}

interface WebkitWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

function shellHandler(name: "tessaro" | "tessaroWindow"): MessageHandler {
  const handler = (globalThis as WebkitWindow).webkit?.messageHandlers?.[name];
  if (!handler || typeof handler.postMessage !== "function") throw new Error(NO_CORE_MESSAGE);
  return handler;
}

export const NO_CORE_MESSAGE =
  "The Tessaro core is not reachable: this page is not running inside the Tessaro application.";

// Headers of calls over the application's own scheme (the shell's scheme_calls.hpp).
const ARGS_HEADER = "X-Tessaro-Args";
const BODY_HEADER = "X-Tessaro-Body";
const RESULT_HEADER = "X-Tessaro-Result";

/** Whether the page is the interface served by the shell, which answers calls on its scheme. */
function servedByShell(): boolean {
  return globalThis.location?.protocol === "tessaro:" && typeof fetch === "function";
}

/** From this size on, a body is encoded in steps instead of at once inside `fetch`. */
export const STEPPED_BODY_CHARS = 1 << 20;
const STEP_MS = 8;

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** `text` in slices of about `size` characters, never splitting a surrogate pair. */
export function* slicesOf(text: string, size = STEPPED_BODY_CHARS): Generator<string, void, void> {
  for (let start = 0; start < text.length;) {
    let end = Math.min(text.length, start + size);
    const last = text.charCodeAt(end - 1);
    // A pair is never split: it goes into this slice whole, or into the next.
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end += end - 1 > start ? -1 : 1;
    yield text.slice(start, end);
    start = end;
  }
}

/**
 * The body as UTF-8, encoded piece by piece with the page's other work let in between, so a
 * hundred-megabyte save does not hold the event thread for the whole encoding. A text made of
 * cached parts is encoded from them, without first flattening it into one string.
 */
export async function utf8InSteps(body: CallBody): Promise<Uint8Array<ArrayBuffer>> {
  const encoder = new TextEncoder();
  const chunks: Uint8Array[] = [];
  let total = 0;
  let since = performance.now();
  const breathe = async () => {
    if (performance.now() - since < STEP_MS) return;
    await nextTurn();
    since = performance.now();
  };
  for (const piece of body.parts ? body.parts() : slicesOf(body.text)) {
    const bytes = encoder.encode(piece);
    chunks.push(bytes);
    total += bytes.length;
    await breathe();
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks.splice(0)) {
    out.set(chunk, at);
    at += chunk.length;
    await breathe();
  }
  return out;
}

/**
 * A command over the scheme: arguments as percent-encoded JSON in a header, the large text as
 * the request body, a text result as the response body. Neither side wraps the payload in JSON,
 * so no one escapes, parses or copies a hundred megabytes more than the transfer needs.
 */
async function schemeCall(
  cmd: string,
  args: Record<string, unknown>,
  body?: CallBody,
): Promise<unknown> {
  const headers: Record<string, string> = {
    [ARGS_HEADER]: encodeURIComponent(JSON.stringify(args)),
  };
  if (body) headers[BODY_HEADER] = body.name;
  const payload =
    body && body.text.length >= STEPPED_BODY_CHARS ? await utf8InSteps(body) : (body?.text ?? "");
  const response = await fetch(`/__call/${encodeURIComponent(cmd)}`, {
    method: "POST",
    headers,
    body: payload,
    cache: "no-store",
  });
  switch (response.headers.get(RESULT_HEADER)) {
    case "text":
      return textOf(response);
    case "value":
      return JSON.parse(await textOf(response)) as unknown;
    case "error":
      throw new Error(await textOf(response));
    default:
      throw new Error(NO_CORE_MESSAGE);
  }
}

/** The body as text, keeping a leading byte-order mark as the message channel does. */
async function textOf(response: Response): Promise<string> {
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
}

export const webkitTransport: Transport = {
  async post(envelope) {
    // The command channel replies, so its postMessage returns the answer's Promise.
    return shellHandler("tessaro").postMessage(envelope);
  },
  closeWindow() {
    // The window channel sends no answer.
    shellHandler("tessaroWindow").postMessage("close");
  },
  // A page outside the shell (the development server) has only the message channel.
  ...(servedByShell() ? { call: schemeCall } : {}),
};
