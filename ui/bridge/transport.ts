// The channels to the shell: the core's commands, answered with a Promise, and the window's own.

/** The text argument that travels as the body of a call over the scheme. */
export interface CallBody {
  name: string;
  text: string;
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
  const response = await fetch(`/__call/${encodeURIComponent(cmd)}`, {
    method: "POST",
    headers,
    body: body?.text ?? "",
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
