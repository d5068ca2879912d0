// The only module that talks to the core. Everything else calls `invoke` and `listen`.

import { isEncodedText, type EncodedText } from "../model/encodedText";
import { errorText } from "../model/errorText";
import type { TextInParts } from "../model/textInParts";
import type { CommandName, Commands } from "./commands.gen";
import { webkitTransport, type CallBody, type ReadNote, type Transport } from "./transport";

export type { CommandName, Commands } from "./commands.gen";
export type { CallBody, ReadNote, Transport } from "./transport";
export type { TextInParts } from "../model/textInParts";
export { NO_CORE_MESSAGE } from "./transport";

export type ArgsOf<C extends CommandName> = Commands[C]["args"];
export type ResultOf<C extends CommandName> = Commands[C]["result"];

/** Text arguments may also be given as `EncodedText`, whose literal is sent as it is. */
export type WireArgs<A> = { [K in keyof A]: A[K] extends string ? A[K] | EncodedText : A[K] };

// Commands without arguments may be called without an args object.
type ArgsParam<C extends CommandName> =
  Record<string, never> extends ArgsOf<C>
    ? [args?: WireArgs<ArgsOf<C>>]
    : [args: WireArgs<ArgsOf<C>>];

let transport: Transport = webkitTransport;

/** Replaces the channel (tests, benchmarks); returns the previous one. */
export function setTransport(next: Transport): Transport {
  const previous = transport;
  transport = next;
  return previous;
}

export function resetTransport(): void {
  transport = webkitTransport;
}

function toError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  return new Error(errorText(reason, String(reason)));
}

/** The same text as JSON.stringify({cmd, args}), with encoded texts spliced in as they are. */
export function encodeEnvelope(cmd: string, args: Record<string, unknown>): string {
  let members = "";
  for (const key of Object.keys(args)) {
    const value = args[key];
    const literal = isEncodedText(value) ? value.jsonLiteral : JSON.stringify(value);
    if (literal === undefined) continue;
    members += (members === "" ? "" : ",") + JSON.stringify(key) + ":" + literal;
  }
  return `{"cmd":${JSON.stringify(cmd)},"args":{${members}}}`;
}

/** From this many characters on, a text argument travels as the body of a call on the scheme. */
export const LARGE_TEXT_CHARS = 64 * 1024;

/** Commands whose result may be large: always called on the scheme where there is one. */
const LARGE_RESULTS: ReadonlySet<string> = new Set(["read_text_file"]);

interface SchemePlan {
  args: Record<string, unknown>;
  body?: CallBody;
}

/**
 * Whether a call goes over the scheme, and with which argument as its body: a command with a
 * large result, or one large text argument. Everything else keeps the message channel.
 */
export function schemePlan(cmd: string, args: Record<string, unknown>): SchemePlan | null {
  let large: string | null = null;
  for (const [key, value] of Object.entries(args)) {
    const text = isEncodedText(value) ? value.text : value;
    if (typeof text === "string" && text.length >= LARGE_TEXT_CHARS) {
      if (large !== null) return null;
      large = key;
    }
  }
  if (large === null) return LARGE_RESULTS.has(cmd) ? { args } : null;
  const rest: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (key !== large) rest[key] = isEncodedText(value) ? value.text : value;
  }
  const value = args[large];
  return {
    args: rest,
    body: isEncodedText(value)
      ? {
          name: large,
          text: value.text,
          ...(value.parts ? { parts: value.parts } : {}),
          ...(value.splice ? { splice: value.splice } : {}),
        }
      : { name: large, text: value as string },
  };
}

export async function invoke<C extends CommandName>(
  cmd: C,
  ...rest: ArgsParam<C>
): Promise<ResultOf<C>> {
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  try {
    const plan = transport.call ? schemePlan(cmd, args) : null;
    if (plan && transport.call) {
      return (await transport.call(cmd, plan.args, plan.body)) as ResultOf<C>;
    }
    return (await transport.post(encodeEnvelope(cmd, args))) as ResultOf<C>;
  } catch (reason) {
    throw toError(reason);
  }
}

/**
 * A file's text, with what the core says about it when the read went over the scheme (null over
 * the message channel, or when it says nothing).
 */
export async function readTextFileNoted(
  path: string,
): Promise<{ text: string; note: ReadNote | null }> {
  let note: ReadNote | null = null;
  try {
    if (transport.call) {
      const text = (await transport.call("read_text_file", { path }, undefined, (n) => {
        note = n;
      })) as string;
      return { text, note };
    }
    return {
      text: (await transport.post(encodeEnvelope("read_text_file", { path }))) as string,
      note,
    };
  } catch (reason) {
    throw toError(reason);
  }
}

/**
 * A project file's text for opening it: in the parts of the core's outline when the core gives
 * one (so the page never joins the whole text), else whole; with what the core says about the
 * read, as `readTextFileNoted`.
 */
export async function readProjectTextNoted(
  path: string,
): Promise<{ text: string | TextInParts; note: ReadNote | null }> {
  if (!transport.call) return readTextFileNoted(path);
  let note: ReadNote | null = null;
  try {
    const text = (await transport.call(
      "read_text_file",
      { path },
      undefined,
      (n) => {
        note = n;
      },
      true,
    )) as string | TextInParts;
    return { text, note };
  } catch (reason) {
    throw toError(reason);
  }
}

/** Closes the main window through the window shell; the application ends with it. */
export function closeMainWindow(): void {
  transport.closeWindow();
}

type EventHandler = (payload: unknown) => void;

const listeners = new Map<string, Set<EventHandler>>();

function dispatchEvent(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`[bridge] handler of ${name} failed:`, error);
    }
  }
}

declare global {
  var __tessaro_event__: ((name: string, payload: unknown) => void) | undefined;
}

globalThis.__tessaro_event__ = dispatchEvent;

/** Subscribes to a core event by name; the returned function ends the subscription. */
export function listen<T = unknown>(name: string, handler: (payload: T) => void): () => void {
  const wrapped: EventHandler = (payload) => handler(payload as T);
  let handlers = listeners.get(name);
  if (!handlers) {
    handlers = new Set();
    listeners.set(name, handlers);
  }
  handlers.add(wrapped);
  return () => {
    const current = listeners.get(name);
    if (!current) return;
    current.delete(wrapped);
    if (current.size === 0) listeners.delete(name);
  };
}

interface VersionedWindow {
  __TESSARO_VERSION__?: unknown;
}

/**
 * The application's own version as the window shell announces it to the page, or null
 * while the shell does not announce one.
 */
export async function appVersion(): Promise<string | null> {
  const version = (globalThis as VersionedWindow).__TESSARO_VERSION__;
  return typeof version === "string" && version !== "" ? version : null;
}
