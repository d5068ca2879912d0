// The one channel to the core: a script message handler whose reply is a Promise.

export interface Transport {
  /** Sends one encoded `{cmd, args}` envelope; resolves with the command's JSON value. */
  post(envelope: string): Promise<unknown>;
  /** Asks the window shell to close the main window, which ends the application. */
  closeWindow(): void;
}

interface MessageHandler {
  postMessage(message: string): Promise<unknown> | undefined;
}

interface WebkitWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

export const NO_CORE_MESSAGE =
  "The Tessaro core is not reachable: this page is not running inside the Tessaro application.";

export const webkitTransport: Transport = {
  post(envelope) {
    const handler = (globalThis as WebkitWindow).webkit?.messageHandlers?.tessaro;
    if (!handler || typeof handler.postMessage !== "function") {
      return Promise.reject(new Error(NO_CORE_MESSAGE));
    }
    return handler.postMessage(envelope) ?? Promise.reject(new Error(NO_CORE_MESSAGE));
  },
  closeWindow() {
    // The shell's own channel for the window; it sends no answer.
    const handler = (globalThis as WebkitWindow).webkit?.messageHandlers?.tessaroWindow;
    if (!handler || typeof handler.postMessage !== "function") {
      throw new Error(NO_CORE_MESSAGE);
    }
    void handler.postMessage("close");
  },
};
