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
const PART_HEADER = "X-Tessaro-Part";
const PARTS_HEADER = "X-Tessaro-Parts";

/** Whether the page is the interface served by the shell, which answers calls on its scheme. */
function servedByShell(): boolean {
  return globalThis.location?.protocol === "tessaro:" && typeof fetch === "function";
}

/** From this size on, a body is encoded in steps and sent in parts. */
export const STEPPED_BODY_CHARS = 1 << 20;
/**
 * The size of a part of a large body. WebKit copies a request body a few times between the
 * page and the core, and a whole hundred megabytes at once stalls the page and costs the window
 * process a few payloads of memory; parts of a few megabytes cost neither (bench/README.md).
 */
export const PART_BYTES = 4 << 20;
/** Parts sent before the page waits for the first of them to be taken. */
const PARTS_IN_FLIGHT = 2;
const STEP_MS = 8;

/**
 * Lets the page's other work (input, drawing, timers) run before going on. A message to
 * oneself is not throttled like a nested zero-delay timer, which waits 4 ms each time.
 */
export function nextTurn(): Promise<void> {
  if (typeof MessageChannel !== "function") {
    return new Promise((resolve) => setTimeout(resolve, 0));
  }
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Runs `steps` to their end, giving the page a turn whenever it held it for a few ms. */
export async function inSteps(steps: Iterator<unknown>): Promise<void> {
  let since = performance.now();
  while (!steps.next().done) {
    if (performance.now() - since >= STEP_MS) {
      await nextTurn();
      since = performance.now();
    }
  }
}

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
 * The body as UTF-8 in parts of `partBytes` (the last one shorter), encoded piece by piece with
 * the page's other work let in between. A text made of cached parts is encoded from them,
 * without first flattening it into one string. A part may end inside a character: the core
 * joins the parts before it reads them.
 */
export async function* utf8Parts(
  body: CallBody,
  partBytes = PART_BYTES,
): AsyncGenerator<Uint8Array<ArrayBuffer>, void, void> {
  const encoder = new TextEncoder();
  // A part holds at least one character of any width.
  partBytes = Math.max(4, partBytes);
  let part = new Uint8Array(partBytes);
  let filled = 0;
  let since = performance.now();
  for (const piece of body.parts ? body.parts() : slicesOf(body.text)) {
    let rest = piece;
    while (rest.length > 0) {
      const { read, written } = encoder.encodeInto(rest, part.subarray(filled));
      filled += written;
      rest = read === rest.length ? "" : rest.slice(read);
      // Full, or too full for the next character: the part goes as it is.
      if (rest.length > 0 || filled === partBytes) {
        yield part.subarray(0, filled);
        part = new Uint8Array(partBytes);
        filled = 0;
      }
    }
    if (performance.now() - since >= STEP_MS) {
      await nextTurn();
      since = performance.now();
    }
  }
  if (filled > 0) yield part.subarray(0, filled);
}

let uploads = 0;

/** A name for one upload's parts, unique within this page. */
function uploadId(): string {
  uploads += 1;
  return `${Date.now().toString(36)}-${uploads.toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

/** Sends one part of a large body; answers the core's refusal, or null when it was kept. */
async function sendPart(
  cmd: string,
  name: string,
  bytes: Uint8Array<ArrayBuffer>,
): Promise<string | null> {
  try {
    const response = await fetch(`/__call/${encodeURIComponent(cmd)}`, {
      method: "POST",
      headers: { [PART_HEADER]: name },
      body: bytes,
      cache: "no-store",
    });
    const kind = response.headers.get(RESULT_HEADER);
    if (kind === "value") return null;
    return kind === "error" ? await textOf(response) : NO_CORE_MESSAGE;
  } catch {
    return NO_CORE_MESSAGE;
  }
}

/**
 * Sends all but the last part of a large body ahead of its call, a few at a time; answers the
 * last part and the parts header of the call, which the core needs to join them.
 */
async function sendAhead(
  cmd: string,
  body: CallBody,
): Promise<{ last: Uint8Array<ArrayBuffer>; parts: string | null }> {
  const id = uploadId();
  const inFlight: Promise<string | null>[] = [];
  let sent = 0;
  let held: Uint8Array<ArrayBuffer> | null = null;
  const settle = async (pending: Promise<string | null>) => {
    const refusal = await pending;
    if (refusal !== null) throw new Error(refusal);
  };
  let failed: { reason: unknown } | null = null;
  try {
    for await (const part of utf8Parts(body)) {
      if (held) {
        inFlight.push(sendPart(cmd, `${id}/${sent}`, held));
        sent += 1;
        if (inFlight.length >= PARTS_IN_FLIGHT) await settle(inFlight.shift()!);
      }
      held = part;
    }
  } catch (reason) {
    failed = { reason };
  }
  // Every part sent is waited for, even after a refusal, so none is left running.
  const refusal = (await Promise.all(inFlight.splice(0))).find((outcome) => outcome !== null);
  if (failed) throw failed.reason;
  if (refusal) throw new Error(refusal);
  return { last: held ?? new Uint8Array(0), parts: sent > 0 ? `${id}/${sent}` : null };
}

/**
 * A command over the scheme: arguments as percent-encoded JSON in a header, the large text as
 * the request body (a very large one in parts sent ahead), a text result as the response body.
 * Neither side wraps the payload in JSON, so no one escapes, parses or copies a hundred
 * megabytes more than the transfer needs.
 */
async function schemeCall(
  cmd: string,
  args: Record<string, unknown>,
  body?: CallBody,
): Promise<unknown> {
  const headers: Record<string, string> = {
    [ARGS_HEADER]: encodeURIComponent(JSON.stringify(args)),
  };
  let payload: string | Uint8Array<ArrayBuffer> = body?.text ?? "";
  if (body) {
    headers[BODY_HEADER] = body.name;
    if (body.text.length >= STEPPED_BODY_CHARS) {
      const { last, parts } = await sendAhead(cmd, body);
      payload = last;
      if (parts !== null) headers[PARTS_HEADER] = parts;
    }
  }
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
