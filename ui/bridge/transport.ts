// The channels to the shell: the core's commands, answered with a Promise, and the window's own.

import type { SpliceSource } from "../model/encodedText";
import {
  acceptedEncoding,
  answerText,
  answerTextInParts,
  OUTLINE_TOKEN,
  plainText,
} from "./answerText";
import {
  SpliceSteps,
  STEPPED_BODY_CHARS,
  segmentParts,
  slicesOf,
  textSegments,
} from "./bodyEncoding";

export { digestOfSegments, inSteps, nextTurn, slicesOf, STEPPED_BODY_CHARS } from "./bodyEncoding";

/** The text argument that travels as the body of a call over the scheme. */
export interface CallBody {
  name: string;
  text: string;
  /** `text` as the flat strings it is joined from, where the caller has them. */
  parts?: () => Iterable<string>;
  /** Where the body is a file's new text that may be sent as what changed. */
  splice?: SpliceSource;
}

/**
 * What the core says about the file a call read: its name for that content, which a later save
 * may copy ranges from, and the check digest of the text (`TextDigest`).
 */
export interface ReadNote {
  name: string;
  digest: string;
}

export interface Transport {
  /** Sends one encoded `{cmd, args}` envelope; resolves with the command's JSON value. */
  post(envelope: string): Promise<unknown>;
  /**
   * The path for large payloads, where the shell offers one: the same command with the same
   * arguments, `body` (when given) taken out of `args` and sent as it is. Resolves with the
   * command's value exactly as `post` would. With `inParts`, a text result the core outlines
   * (a project file's text) resolves as the `TextInParts` of its outline instead of one string.
   */
  call?(
    cmd: string,
    args: Record<string, unknown>,
    body?: CallBody,
    noted?: (note: ReadNote) => void,
    inParts?: boolean,
  ): Promise<unknown>;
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
const SPLICE_HEADER = "X-Tessaro-Splice";
const WRITTEN_HEADER = "X-Tessaro-Written";
const DIGEST_HEADER = "X-Tessaro-Digest";
const ACCEPT_HEADER = "X-Tessaro-Accept";
const ENCODING_HEADER = "X-Tessaro-Encoding";
const OUTLINE_HEADER = "X-Tessaro-Outline";

/** The core's answer to ranges of a file that changed since: the whole text is sent instead. */
export const STALE_SPLICE_MESSAGE =
  "The file changed since it was last written; send the whole text";

/** Whether the page is the interface served by the shell, which answers calls on its scheme. */
function servedByShell(): boolean {
  return globalThis.location?.protocol === "tessaro:" && typeof fetch === "function";
}

/**
 * The size of a part of a large body. WebKit copies a request body a few times between the
 * page and the core, and a whole hundred megabytes at once stalls the page and costs the window
 * process a few payloads of memory; parts of a few megabytes cost neither (bench/README.md).
 */
export const PART_BYTES = 4 << 20;
/** Parts sent before the page waits for the first of them to be taken. */
const PARTS_IN_FLIGHT = 2;

/**
 * The body as UTF-8 in parts of `partBytes` (the last one shorter), encoded piece by piece with
 * the page's other work let in between. A text made of cached parts is encoded from them,
 * without first flattening it into one string.
 */
export function utf8Parts(
  body: CallBody,
  partBytes = PART_BYTES,
): AsyncGenerator<Uint8Array<ArrayBuffer>, void, void> {
  return segmentParts(
    textSegments(body.parts ? body.parts() : slicesOf(body.text)),
    null,
    partBytes,
  );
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
 * Sends all but the last part of a large body (all of them, without `keepLast`) ahead of its
 * call, a few at a time; answers the last part and the parts header of the call, which the core
 * needs to join them.
 */
async function sendAhead(
  cmd: string,
  parts: AsyncIterable<Uint8Array<ArrayBuffer>>,
  keepLast = true,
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
    for await (const part of parts) {
      if (held) {
        inFlight.push(sendPart(cmd, `${id}/${sent}`, held));
        sent += 1;
        if (inFlight.length >= PARTS_IN_FLIGHT) await settle(inFlight.shift()!);
      }
      held = part;
    }
    if (!keepLast && held) {
      inFlight.push(sendPart(cmd, `${id}/${sent}`, held));
      sent += 1;
      held = null;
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
  noted?: (note: ReadNote) => void,
  inParts = false,
): Promise<unknown> {
  if (body?.splice) return splicedCall(cmd, args, body, body.splice);
  const headers = callHeaders(args, body);
  // A call without a body is a read, whose text result may be large.
  const accepted = body ? null : acceptedEncoding();
  const tokens = [...(accepted === null ? [] : [accepted]), ...(inParts ? [OUTLINE_TOKEN] : [])];
  if (tokens.length > 0) headers[ACCEPT_HEADER] = tokens.join(", ");
  let payload: string | Uint8Array<ArrayBuffer> = body?.text ?? "";
  if (body && body.text.length >= STEPPED_BODY_CHARS) {
    const { last, parts } = await sendAhead(cmd, utf8Parts(body));
    payload = last;
    if (parts !== null) headers[PARTS_HEADER] = parts;
  }
  const response = await post(cmd, headers, payload);
  const value = await answerOf(response, inParts);
  const name = response.headers.get(WRITTEN_HEADER);
  const digest = response.headers.get(DIGEST_HEADER);
  if (noted && name && digest) noted({ name, digest });
  return value;
}

function callHeaders(args: Record<string, unknown>, body?: CallBody): Record<string, string> {
  const headers: Record<string, string> = {
    [ARGS_HEADER]: encodeURIComponent(JSON.stringify(args)),
  };
  if (body) headers[BODY_HEADER] = body.name;
  return headers;
}

function post(
  cmd: string,
  headers: Record<string, string>,
  payload: string | Uint8Array<ArrayBuffer>,
): Promise<Response> {
  return fetch(`/__call/${encodeURIComponent(cmd)}`, {
    method: "POST",
    headers,
    body: payload,
    cache: "no-store",
  });
}

async function answerOf(response: Response, inParts = false): Promise<unknown> {
  switch (response.headers.get(RESULT_HEADER)) {
    case "text":
      return inParts
        ? answerTextInParts(response, ENCODING_HEADER, OUTLINE_HEADER)
        : answerText(response, ENCODING_HEADER);
    case "value":
      return JSON.parse(await textOf(response)) as unknown;
    case "error":
      throw new Error(await textOf(response));
    default:
      throw new Error(NO_CORE_MESSAGE);
  }
}

/**
 * A file's new text sent as what changed since this page last wrote it, when the core still
 * has that write; else (or when the file changed since) the whole text, which the core then
 * remembers for the next time.
 */
async function splicedCall(
  cmd: string,
  args: Record<string, unknown>,
  body: CallBody,
  splice: SpliceSource,
): Promise<unknown> {
  if (splice.from !== null) {
    const steps = new SpliceSteps();
    const headers = callHeaders(args, body);
    const { parts } = await sendAhead(
      cmd,
      segmentParts(splice.segments(true), steps, PART_BYTES),
      false,
    );
    if (parts !== null) headers[PARTS_HEADER] = parts;
    headers[SPLICE_HEADER] = splice.from;
    const response = await post(cmd, headers, steps.text());
    if (response.headers.get(RESULT_HEADER) !== "error") return writtenAnswer(response, splice);
    const refusal = await textOf(response);
    if (refusal !== STALE_SPLICE_MESSAGE) throw new Error(refusal);
  }
  const headers = callHeaders(args, body);
  const { last, parts } = await sendAhead(
    cmd,
    segmentParts(splice.segments(false), null, PART_BYTES),
  );
  if (parts !== null) headers[PARTS_HEADER] = parts;
  return writtenAnswer(await post(cmd, headers, last), splice);
}

async function writtenAnswer(response: Response, splice: SpliceSource): Promise<unknown> {
  const value = await answerOf(response);
  const name = response.headers.get(WRITTEN_HEADER);
  if (name) splice.written(name);
  return value;
}

function textOf(response: Response): Promise<string> {
  return plainText(response);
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
