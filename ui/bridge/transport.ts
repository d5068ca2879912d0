// The channels to the shell: the core's commands, answered with a Promise, and the window's own.

export interface Transport {
  /** Sends one encoded `{cmd, args}` envelope; resolves with the command's JSON value. */
  post(envelope: string): Promise<unknown>;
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

export const webkitTransport: Transport = {
  async post(envelope) {
    // The command channel replies, so its postMessage returns the answer's Promise.
    return shellHandler("tessaro").postMessage(envelope);
  },
  closeWindow() {
    // The window channel sends no answer.
    shellHandler("tessaroWindow").postMessage("close");
  },
};
