// The only module that talks to the core. Everything else calls `invoke` and `listen`.

import type { CommandName, Commands } from "./commands.gen";
import { webkitTransport, type Transport } from "./transport";

export type { CommandName, Commands } from "./commands.gen";
export type { Transport } from "./transport";
export { NO_CORE_MESSAGE } from "./transport";

export type ArgsOf<C extends CommandName> = Commands[C]["args"];
export type ResultOf<C extends CommandName> = Commands[C]["result"];

// Commands without arguments may be called without an args object.
type ArgsParam<C extends CommandName> =
  Record<string, never> extends ArgsOf<C> ? [args?: ArgsOf<C>] : [args: ArgsOf<C>];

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
  if (typeof reason === "string") return new Error(reason);
  if (reason && typeof reason === "object" && "message" in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === "string") return new Error(message);
  }
  return new Error(String(reason));
}

export async function invoke<C extends CommandName>(
  cmd: C,
  ...rest: ArgsParam<C>
): Promise<ResultOf<C>> {
  const args = rest[0] ?? {};
  const envelope = JSON.stringify({ cmd, args });
  try {
    return (await transport.post(envelope)) as ResultOf<C>;
  } catch (reason) {
    throw toError(reason);
  }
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
